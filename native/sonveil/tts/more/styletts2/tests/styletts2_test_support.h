#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/more/styletts2/styletts2_error.h"
#include "sonveil/tts/more/styletts2/testing/styletts2_test_models.h"

namespace sonveil::testing {

// The fourteen stage bundles, written once per process and copied where a test wants them.
inline const std::filesystem::path& builtStyleTTS2Models() {
  static ScratchDir dir;
  static const bool written = [] {
    writeStyleTTS2AllModels(dir.path());
    return true;
  }();
  (void)written;
  return dir.path();
}

// Copies the named bundles (all when empty) into `folder`.
inline void installStyleTTS2Models(const std::filesystem::path& folder, const std::vector<std::string>& names = {}) {
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(builtStyleTTS2Models())) {
    const std::string name = entry.path().filename().string();
    if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) continue;
    std::filesystem::copy(entry.path(), folder / name, std::filesystem::copy_options::recursive);
  }
}

// The description of the StyleTTS2Error `f` throws ("no error" when it returns).
inline std::string styleFailure(const std::function<void()>& f) {
  try {
    f();
  } catch (const StyleTTS2Error& e) {
    return e.description();
  }
  return "no error";
}

}  // namespace sonveil::testing
