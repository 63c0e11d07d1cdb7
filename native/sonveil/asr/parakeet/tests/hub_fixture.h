#pragma once

// A private models directory and a loopback hub that serves tiny Parakeet model sets.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sonveil/asr/parakeet/asr_model_version.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/hub/model_hub.h"
#include "sonveil/runtime/tests/audio_test_support.h"
#include "sonveil/hub/testing/hub_publish.h"

namespace sonveil::testing {

class ParakeetHubFixture {
 public:
  ParakeetHubFixture() : data_("XDG_DATA_HOME", root_.path().string()), registry_(hub_) {
    ModelHub::setOfflineMode(false);
  }
  ~ParakeetHubFixture() { ModelHub::setOfflineMode(false); }

  FakeHub& hub() { return hub_; }
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path models() const { return root_.path() / "Sonveil" / "Models"; }

  // Publishes every file of `folder` at the root of the repository.
  void publishFolder(Repo repo, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        publishModelFolder(hub_, repo.remotePath(), entry.path(), name);
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        hub_.addFile(repo.remotePath(), "main", name, content.str());
      }
    }
  }

  // Writes a tiny set for the version aside and publishes it.
  void publishTinySet(AsrModelVersion version, TinyModelSetOptions options = {}) {
    const auto staging = root_.path() / "staging" / std::string(version.caseName());
    options.allPrecisions = true;
    writeTinyModelSet(staging, version, ParakeetEncoderPrecision::int8, options);
    publishFolder(version.repo(), staging);
  }

 private:
  TempDir root_;
  ScopedEnv data_;
  FakeHub hub_;
  RegistryOnHub registry_;
};

}  // namespace sonveil::testing
