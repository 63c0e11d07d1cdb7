#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"
#include "sonveil/tts/supertonic3/supertonic3_manager.h"
#include "sonveil/tts/supertonic3/supertonic3_resource_downloader.h"
#include "sonveil/tts/supertonic3/testing/supertonic3_test_models.h"

namespace sonveil {
namespace {
namespace supertonic3_manager_test {

namespace fs = std::filesystem;
using coreml::MLComputeUnits;
using VE = Supertonic3VectorEstimator;
using Kind = Supertonic3Error::Case;

template <typename Call>
Supertonic3Error errorOf(Call call) {
  return testing::supertonic3ErrorOf(call);
}

class Supertonic3ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeSupertonic3Repo(root_.path() / "supertonic-3", VE::defaultVariant(), {.durationBase = 0.2f});
    ModelRegistry::setBaseURL(hub_.baseURL());  // nothing is published: any download fails
  }
  long textEncoderLoads() const {
    const auto lines = env_.logged(platform::LogType::info, "Supertonic3ModelStore");
    return std::count(lines.begin(), lines.end(), "Loaded TextEncoder.mlmodelc");
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::ScratchDir root_;
};

TEST_F(Supertonic3ManagerTest, LifecycleAndSynthesis) {
  Supertonic3Manager manager(root_.path(), MLComputeUnits::cpuAndNeuralEngine, VE::defaultVariant());
  const auto style = Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice::m1, root_.path());
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(errorOf([&] { manager.synthesize("Hi", "en", style, 1, 1.0f, 0.05f); }).errorCase(), Kind::notInitialized);
  manager.cleanup();  // never initialized: nothing happens

  manager.initialize();
  manager.initialize();
  EXPECT_TRUE(manager.isAvailable());
  EXPECT_EQ(textEncoderLoads(), 1);
  EXPECT_EQ(env_.logged(platform::LogType::info, "Supertonic3Manager"),
            (std::vector<std::string>{"Supertonic-3 ready (compute units: cpuAndNeuralEngine)"}));

  // The vector estimator ignores its noise, so with steps the output is exact; without steps
  // two calls differ by their (unseeded) noise.
  const auto a = manager.synthesize("Hi", "en", style, 2, 1.0f, 0.05f);
  const auto b = manager.synthesize("Hi", "en", style, 2, 1.0f, 0.05f);
  EXPECT_EQ(a.samples.size(), 8820u);
  EXPECT_EQ(a.samples, b.samples);
  const auto n1 = manager.synthesize("Hi", "en", style, 0, 1.0f, 0.05f);
  const auto n2 = manager.synthesize("Hi", "en", style, 0, 1.0f, 0.05f);
  EXPECT_EQ(n1.samples.size(), n2.samples.size());
  EXPECT_NE(n1.samples, n2.samples);

  manager.cleanup();
  EXPECT_FALSE(manager.isAvailable());
  EXPECT_EQ(errorOf([&] { manager.synthesize("Hi", "en", style, 1, 1.0f, 0.05f); }).errorCase(), Kind::notInitialized);
  manager.initialize();
  EXPECT_EQ(textEncoderLoads(), 2);
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(Supertonic3ManagerTest, MalformedIndexerLeavesItUninitialized) {
  testing::writeFile(root_.path() / "supertonic-3/unicode_indexer.json", "[1, 2,");
  Supertonic3Manager manager(root_.path(), MLComputeUnits::all, VE::defaultVariant());
  const auto e = errorOf([&] { manager.initialize(); });
  EXPECT_EQ(e.errorCase(), Kind::unicodeIndexerLoadFailed);
  EXPECT_TRUE(e.description().starts_with("Supertonic3 unicode_indexer.json load failed: [json.exception.parse_error"))
      << e.description();
  EXPECT_FALSE(manager.isAvailable());

  testing::writeFile(root_.path() / "supertonic-3/unicode_indexer.json", R"([1, "two"])");
  EXPECT_EQ(errorOf([&] { manager.initialize(); }).errorCase(), Kind::unicodeIndexerLoadFailed);
}

TEST_F(Supertonic3ManagerTest, DownloadAndCreateUnderTheHomeCache) {
  const char* home = getenv("HOME");
  const std::string oldHome = home ? home : "";
  setenv("HOME", root_.path().c_str(), 1);
  const fs::path models = root_.path() / ".cache/sonveil/Models";
  fs::create_directories(models);
  fs::rename(root_.path() / "supertonic-3", models / "supertonic-3");
  std::unique_ptr<Supertonic3Manager> manager;
  EXPECT_NO_THROW(manager = Supertonic3Manager::downloadAndCreate(std::nullopt, MLComputeUnits::cpuOnly,
                                                                  VE::defaultVariant()));
  setenv("HOME", oldHome.c_str(), 1);
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->isAvailable());
  EXPECT_TRUE(hub_.requests().empty());

  // Nothing in the cache and nothing on the hub: the store's error comes through unchanged.
  testing::ScratchDir empty;
  EXPECT_EQ(errorOf([&] {
              Supertonic3Manager::downloadAndCreate(empty.path(), MLComputeUnits::all, VE::defaultVariant());
            }).errorCase(),
            Kind::downloadFailed);
}

}  // namespace supertonic3_manager_test
}  // namespace
}  // namespace sonveil
