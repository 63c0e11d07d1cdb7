#pragma once

// What the harnesses share: a private scratch folder for inputs that must be files.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace orvik::fuzz {

// Made once per process under $TMPDIR, removed at exit.
inline const std::filesystem::path& scratch() {
  static const std::filesystem::path path = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvik-fuzz-XXXXXX").string();
    std::filesystem::path made = mkdtemp(tmpl.data());
    static struct Remove {
      std::filesystem::path p;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    } remove{made};
    return made;
  }();
  return path;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Cuts the next piece off `data`: a 2-byte little-endian length, then that many bytes (fewer
// when the input ends first).
inline std::string_view takePiece(std::string_view& data) {
  if (data.size() < 2) {
    data = {};
    return {};
  }
  const size_t length = static_cast<uint8_t>(data[0]) | (static_cast<size_t>(static_cast<uint8_t>(data[1])) << 8);
  data.remove_prefix(2);
  const std::string_view piece = data.substr(0, length);
  data.remove_prefix(piece.size());
  return piece;
}

}  // namespace orvik::fuzz
