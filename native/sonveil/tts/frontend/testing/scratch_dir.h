#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include "platform/testing/temp_dir.h"

namespace sonveil::testing {

// A fresh directory under the temporary directory, removed with everything in it on destruction.
class ScratchDir : public ::platform::testing::TempDir {
 public:
  ScratchDir() : ::platform::testing::TempDir("sonveil-tts") {}

  // Writes bytes to a file inside the directory (creating sub-folders) and returns its path.
  std::filesystem::path write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = path() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
  }
};

}  // namespace sonveil::testing
