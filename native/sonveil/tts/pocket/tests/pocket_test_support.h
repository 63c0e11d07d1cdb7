#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/testing/pocket_pack_writer.h"

namespace sonveil::testing {

class PocketTempDir {
 public:
  PocketTempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("pocket_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~PocketTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::string& pocketRepoId() {
  static const std::string id = Repo(Repo::pocketTts).remotePath();
  return id;
}

// <root>/Models/<repository folder>
inline std::filesystem::path pocketRepoRoot(const std::filesystem::path& root) {
  return root / "Models" / Repo(Repo::pocketTts).folderName();
}

inline std::filesystem::path pocketLanguageRoot(const std::filesystem::path& root, const std::string& language = "english") {
  return pocketRepoRoot(root) / "v2.1" / language;
}

// Serves every file under `folder` at `prefix` + relative path in the PocketTTS repository.
inline void publishFolder(FakeHub& hub, const std::filesystem::path& folder, const std::string& prefix) {
  for (const auto& [relative, content] : filesUnder(folder)) hub.addFile(pocketRepoId(), "main", prefix + relative, content);
}

// A compiled-bundle stand-in: enough for the cache's completeness check, not loadable.
inline void writeBundleStub(const std::filesystem::path& bundle) {
  writeFile(bundle / "coremldata.bin", "stub");
  writeFile(bundle / "model.mil", "stub");
}

}  // namespace sonveil::testing
