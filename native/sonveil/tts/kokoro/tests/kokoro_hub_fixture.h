#pragma once

// A fake hub on loopback serving the Kokoro repository, HOME in a scratch folder (so the
// synthesis cache is fresh) and the log captured.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/devezi_rir_model_cache_migration.h"

namespace sonveil::testing {

namespace fs = std::filesystem;

inline const std::string& kokoroRepoId() {
  static const std::string id = Repo(Repo::kokoro).remotePath();
  return id;
}

// A program text with or without the flexible-shape marker; `tag` tells copies apart.
inline std::string programText(bool marked, const std::string& tag = "") {
  return "program(1.3)\n// " + tag + "\n" +
         (marked ? std::string(DeveziRirModelCompatibility::flexibleShapeAttribute) + " \"x\"]\n" : "") + "{}\n";
}

// A compiled-bundle stand-in: enough for presence and marker tests, not loadable.
inline void writeBundle(const fs::path& bundle, bool marked, const std::string& tag = "") {
  writeFile(bundle / "coremldata.bin", "data");
  writeFile(bundle / "model.mil", programText(marked, tag));
}

class KokoroHubTest : public ::testing::Test {
 protected:
  KokoroHubTest() {
    if (const char* home = getenv("HOME")) previousHome_ = home;
    setenv("HOME", home_.path().c_str(), 1);
    setenv("REGISTRY_URL", hub_.baseURL().c_str(), 1);
  }
  ~KokoroHubTest() override {
    unsetenv("REGISTRY_URL");
    if (previousHome_) setenv("HOME", previousHome_->c_str(), 1);
    else unsetenv("HOME");
  }

  // <HOME>/.cache/sonveil/Models
  fs::path models() const { return home_.path() / ".cache" / "sonveil" / "Models"; }
  fs::path aneFolder() const { return models() / "kokoro-82m-coreml" / "ANE"; }

  void serve(const std::string& path, const std::string& content, FakeHub::FileOptions options = {}) {
    hub_.addFile(kokoroRepoId(), "main", path, content, options);
  }
  void serveBundle(const std::string& folder, bool marked, const std::string& tag = "new") {
    serve(folder + "/coremldata.bin", "data");
    serve(folder + "/model.mil", programText(marked, tag));
  }
  // The English-family repository folder with every required file, bundles marked.
  void serveEnglishRepository(bool marked = true) {
    for (const auto& name : ModelNames::DeveziRir::requiredCoreMLModels()) serveBundle("ANE/" + name, marked);
    serve("ANE/vocab.json", "{}");
    serve("ANE/af_heart.bin", std::string(522240, '\0'));
  }
  // The same, cached: every bundle marked unless named in `stale` (those lack model.mil).
  void cacheEnglishRepository(const std::vector<std::string>& stale = {}) {
    for (const auto& name : ModelNames::DeveziRir::requiredCoreMLModels()) {
      writeBundle(aneFolder() / name, true, "old");
    }
    for (const auto& name : stale) fs::remove(aneFolder() / name / "model.mil");
    writeFile(aneFolder() / "vocab.json", "{}");
    writeFile(aneFolder() / "af_heart.bin", std::string(522240, '\0'));
  }

  // Requests whose path contains `fragment`.
  size_t requestsFor(const std::string& fragment) const {
    size_t n = 0;
    for (const auto& r : hub_.requests()) n += r.path.find(fragment) != std::string::npos;
    return n;
  }
  std::vector<std::string> logged(const std::string& category, platform::LogType type = platform::LogType::info) const {
    return env_.logged(type, category);
  }
  bool wasLogged(const std::string& category, const std::string& message,
                 platform::LogType type = platform::LogType::info) const {
    for (const auto& m : logged(category, type))
      if (m == message) return true;
    return false;
  }

  HubEnvironment env_;
  FakeHub hub_;
  ScratchDir home_;
  std::optional<std::string> previousHome_;
};

}  // namespace sonveil::testing
