#include "sonveil/tts/moravin/moravin_model_store.h"

#include <gtest/gtest.h>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "moravin_test_support.h"

namespace sonveil {
namespace {
namespace moravin_model_store_test {

namespace fs = std::filesystem;

class MoravinModelStoreTest : public ::testing::Test {
 protected:
  static const fs::path& built() {
    static testing::ScratchDir dir;
    static const bool written = [] {
      testing::writeMoravinModels(dir.path(), testing::moravinSpec());
      return true;
    }();
    (void)written;
    return dir.path();
  }
  void publish() {
    for (const auto& entry : fs::directory_iterator(built())) {
      testing::publishModelFolder(hub_, Repo(Repo::moravinNano).remotePath(), entry.path(),
                                  "nano/" + entry.path().filename().string());
    }
  }
  fs::path folder() const { return root_.path() / Repo(Repo::moravinNano).folderName(); }
  size_t logged(const std::string& category, const std::string& line) const {
    size_t n = 0;
    for (const auto& m : env_.logged(platform::LogType::info, category)) n += m == line;
    return n;
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::RegistryOnHub registry_{hub_};
  testing::ScratchDir root_;
};

TEST_F(MoravinModelStoreTest, DownloadsOnceAndLoadsBucketsOnDemand) {
  publish();
  MoravinModelStore store(MoravinVariant::nano, root_.path(), coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(testing::moravinFailure([&] { store.encoder(); }),
            "Moravin backend is not initialized; call initialize() first.");
  EXPECT_EQ(testing::moravinFailure([&] { store.synthesizer(10); }),
            "Moravin backend is not initialized; call initialize() first.");
  store.loadIfNeeded();
  EXPECT_TRUE(fs::exists(folder() / "synthesizer_f2048.mlmodelc/coremldata.bin"));
  EXPECT_EQ(logged("MoravinResourceDownloader", "Downloading Moravin nano CoreML models from HuggingFace\u2026"), 1u);

  struct Case {
    int frames;
    int bucket;
  };
  for (const Case& c : std::vector<Case>{{1, 256}, {256, 256}, {257, 384}, {1024, 1024}, {1025, 2048}, {2048, 2048}}) {
    EXPECT_EQ(store.synthesizer(c.frames).second, c.bucket) << c.frames;
  }
  EXPECT_EQ(testing::moravinFailure([&] { store.synthesizer(2049); }),
            "Predicted duration 2049 frames exceeds the largest bucket (2048); shorten the input chunk.");
  EXPECT_EQ(logged("MoravinModelStore", "Moravin nano synthesizer bucket f256 loaded"), 1u) << "a bucket loads once";

  store.unload();
  EXPECT_EQ(testing::moravinFailure([&] { store.encoder(); }),
            "Moravin backend is not initialized; call initialize() first.");
  EXPECT_EQ(store.synthesizer(300).second, 384);
  EXPECT_EQ(logged("MoravinModelStore", "Moravin nano synthesizer bucket f384 loaded"), 2u);

  // All nine present: no network at all; a second load does nothing.
  hub_.clearRequests();
  MoravinModelStore again(MoravinVariant::nano, root_.path(), coreml::MLComputeUnits::cpuOnly);
  again.loadIfNeeded();
  again.loadIfNeeded();
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(logged("MoravinResourceDownloader", "Moravin nano models found in cache at " + folder().string()), 1u);
}

TEST_F(MoravinModelStoreTest, IncompleteCachesAndLoadFailures) {
  publish();
  fs::create_directories(folder());
  for (const auto& entry : fs::directory_iterator(built())) {
    fs::copy(entry.path(), folder() / entry.path().filename(), fs::copy_options::recursive);
  }
  // A bundle left half-downloaded does not count as present.
  testing::writeFile(folder() / "synthesizer_f512.mlmodelc/weights/weight.bin.partial", "x");
  MoravinModelStore store(MoravinVariant::nano, root_.path(), coreml::MLComputeUnits::cpuOnly);
  store.loadIfNeeded();
  EXPECT_FALSE(hub_.requests().empty());

  testing::writeFile(folder() / "synthesizer_f640.mlmodelc/model.mil", "garbage");
  EXPECT_EQ(testing::moravinFailure([&] { store.synthesizer(600); }).rfind(
                "Moravin model synthesizer_f640.mlmodelc failed to load: ", 0),
            0u);
  fs::remove_all(folder() / "synthesizer_f768.mlmodelc");
  EXPECT_EQ(testing::moravinFailure([&] { store.synthesizer(700); }),
            "Moravin model file not found: synthesizer_f768.mlmodelc");

  testing::ScratchDir empty;
  MoravinModelStore offline(MoravinVariant::micro, empty.path(), coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(testing::moravinFailure([&] { offline.loadIfNeeded(); }).rfind("Moravin model download failed: ", 0), 0u);
}

}  // namespace moravin_model_store_test
}  // namespace
}  // namespace sonveil
