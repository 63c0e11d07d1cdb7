#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/testing/pocket_pack_writer.h"

namespace sonveil::testing {

using PocketTempDir = ::platform::testing::TempDir;

// The text of the PocketTTSError that `f` throws ("no error" when it returns), checking the
// case when one is given.
inline std::string pocketFailure(const std::function<void()>& f,
                                 std::optional<PocketTTSError::Case> expected = std::nullopt) {
  try {
    f();
  } catch (const PocketTTSError& e) {
    if (expected) {
      EXPECT_EQ(e.errorCase(), *expected) << e.payload();
    }
    return e.payload();
  }
  return "no error";
}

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

// A compiled-bundle stand-in: enough for the cache's completeness check, not loadable.
inline void writeBundleStub(const std::filesystem::path& bundle) {
  writeFile(bundle / "coremldata.bin", "stub");
  writeFile(bundle / "model.mil", "stub");
}

// A pack written once per suite and installed, per test, as the cached pack of a fresh cache
// root served by a fake hub.
class CachedPackTest : public ::testing::Test {
 protected:
  static void writeTemplate(const PocketPackOptions& options = {}) {
    pack_ = new PocketTempDir;
    writePocketPack(pack_->path(), options);
  }
  static void TearDownTestSuite() {
    delete pack_;
    pack_ = nullptr;
  }
  void SetUp() override { ModelRegistry::setBaseURL(hub_.baseURL()); }

  // Installs the template as the cached pack of `language`; returns its language root.
  std::filesystem::path install(const std::string& language = "english") {
    const std::filesystem::path target = pocketLanguageRoot(dir_.path(), language);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy(pack_->path(), target, std::filesystem::copy_options::recursive);
    return target;
  }

  static inline PocketTempDir* pack_ = nullptr;
  HubEnvironment env_;
  FakeHub hub_;
  PocketTempDir dir_;
};

}  // namespace sonveil::testing
