#pragma once

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/styletts2/styletts2_error.h"
#include "sonveil/tts/styletts2/testing/styletts2_test_models.h"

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

// Serves every bundle in the StyleTTS2 repository of a fake hub, where the downloads look.
inline void publishStyleTTS2Models(FakeHub& hub) {
  for (const auto& entry : std::filesystem::directory_iterator(builtStyleTTS2Models())) {
    publishModelFolder(hub, Repo(Repo::styletts2).remotePath(), entry.path(),
                       "iteration_3/compiled/" + entry.path().filename().string());
  }
}

// Points HOME (and so the synthesis cache) at a scratch folder while alive.
class ScratchHome {
 public:
  ScratchHome() {
    if (const char* home = std::getenv("HOME")) saved_ = home;
    ::setenv("HOME", dir_.path().c_str(), 1);
  }
  ~ScratchHome() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  ScratchDir dir_;
  std::optional<std::string> saved_;
};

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
