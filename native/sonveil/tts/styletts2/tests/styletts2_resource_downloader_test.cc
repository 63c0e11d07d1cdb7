#include "sonveil/tts/styletts2/styletts2_resource_downloader.h"

#include <gtest/gtest.h>

#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/hub/tests/hub_test_support.h"
#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "styletts2_test_support.h"

namespace sonveil {
namespace {
namespace styletts2_resource_downloader_test {

namespace fs = std::filesystem;
using Downloader = StyleTTS2ResourceDownloader;

class StyleTTS2ResourceDownloaderTest : public ::testing::Test {
 protected:
  void publishG2P() {
    testing::ScratchDir built;
    testing::writeG2PEncoder(built.path() / "G2PEncoder.mlmodelc");
    testing::writeG2PCopyDecoder(built.path() / "G2PDecoder.mlmodelc", {});
    const std::string kokoro = Repo(Repo::kokoro).remotePath();
    testing::publishModelFolder(hub_, kokoro, built.path() / "G2PEncoder.mlmodelc", "G2PEncoder.mlmodelc");
    testing::publishModelFolder(hub_, kokoro, built.path() / "G2PDecoder.mlmodelc", "G2PDecoder.mlmodelc");
    hub_.addFile(kokoro, "main", "g2p_vocab.json", R"({"grapheme_to_id": {}, "id_to_phoneme": {}})");
  }
  fs::path cacheRoot() const { return home_.path() / ".cache" / "sonveil" / "Models"; }
  std::vector<std::string> info() const { return env_.logged(platform::LogType::info, "StyleTTS2ResourceDownloader"); }
  bool logged(const std::string& line) const {
    const auto lines = info();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  testing::HubEnvironment env_;
  testing::FakeHub hub_;
  testing::RegistryOnHub registry_{hub_};
  testing::ScratchHome home_;
  testing::ScratchDir root_;
};

TEST_F(StyleTTS2ResourceDownloaderTest, DefaultModelsFoundOrFetched) {
  testing::publishStyleTTS2Models(hub_);
  const fs::path folder = root_.path() / "styletts2";
  testing::installStyleTTS2Models(folder, {"text_encoder_fp16.mlmodelc", "bert_fp16.mlmodelc",
                                           "ref_encoder_fp16.mlmodelc", "fused_diffusion_sampler_fp16.mlmodelc",
                                           "duration_predictor_fp16.mlmodelc", "fused_f0n_har_source.mlmodelc",
                                           "decoder_pre_fp16.mlmodelc", "decoder_upsample_fp16.mlmodelc"});
  EXPECT_EQ(Downloader::ensureDefaultModels(root_.path()), folder);
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_TRUE(logged("StyleTTS2 default models found in cache at " + folder.string()));

  fs::remove_all(folder / "ref_encoder_fp16.mlmodelc");
  EXPECT_EQ(Downloader::ensureDefaultModels(root_.path()), folder);
  EXPECT_TRUE(fs::exists(folder / "ref_encoder_fp16.mlmodelc/coremldata.bin"));
  EXPECT_TRUE(logged("Downloading StyleTTS2 LibriTTS models (iteration_3) from HuggingFace\u2026"));

  // Without a directory the default root under HOME is used (and created).
  EXPECT_EQ(Downloader::ensureDefaultModels(std::nullopt), cacheRoot() / "styletts2");
}

TEST_F(StyleTTS2ResourceDownloaderTest, BucketFetchesOnlyWhatIsMissing) {
  testing::publishStyleTTS2Models(hub_);
  const fs::path folder = root_.path() / "styletts2";
  testing::installStyleTTS2Models(folder, {"bert_fp16_t128.mlmodelc"});
  Downloader::ensureBucket(128, folder);
  EXPECT_TRUE(logged("Fetching StyleTTS2 bucket T=128 (1 bundles)"));
  EXPECT_TRUE(fs::exists(folder / "fused_diffusion_sampler_fp16_t128.mlmodelc/coremldata.bin"));
  EXPECT_FALSE(fs::exists(folder / "bert_fp16_t64.mlmodelc"));
  hub_.clearRequests();
  Downloader::ensureBucket(128, folder);
  EXPECT_TRUE(hub_.requests().empty());

  EXPECT_EQ(testing::styleFailure([&] { Downloader::ensureBucket(100, folder); }),
            "No StyleTTS2 token-axis bucket fits 100 tokens (max bucket = 256).");
}

TEST_F(StyleTTS2ResourceDownloaderTest, G2PUnderTheDirectoryLexiconUnderTheRoot) {
  publishG2P();
  Downloader::ensureG2PAssets(root_.path());
  for (const char* name : {"G2PEncoder.mlmodelc/coremldata.bin", "G2PDecoder.mlmodelc/coremldata.bin", "g2p_vocab.json"}) {
    EXPECT_TRUE(fs::exists(root_.path() / "kokoro" / name)) << name;
  }
  const std::string kokoro = Repo(Repo::kokoro).remotePath();
  hub_.addFile(kokoro, "main", "us_lexicon_cache.json", R"({"lower": {"a": ["ə"]}, "caseSensitive": {}})");
  EXPECT_EQ(Downloader::ensureLexiconCache(), cacheRoot() / "kokoro");
  EXPECT_EQ(testing::readFile(cacheRoot() / "kokoro/us_lexicon_cache.json"),
            R"({"lower": {"a": ["ə"]}, "caseSensitive": {}})");
  EXPECT_FALSE(fs::exists(root_.path() / "kokoro/us_lexicon_cache.json"));

  // An existing lexicon is neither fetched again nor inspected.
  testing::writeFile(cacheRoot() / "kokoro/us_lexicon_cache.json", "not json");
  hub_.clearRequests();
  Downloader::ensureLexiconCache();
  Downloader::ensureG2PAssets(root_.path());
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_EQ(testing::readFile(cacheRoot() / "kokoro/us_lexicon_cache.json"), "not json");
}

TEST_F(StyleTTS2ResourceDownloaderTest, FailuresAreWrapped) {
  const std::string lexicon = testing::styleFailure([] { Downloader::ensureLexiconCache(); });
  EXPECT_EQ(lexicon.rfind("StyleTTS2 download failed: us_lexicon_cache.json: ", 0), 0u) << lexicon;
  const std::string g2p = testing::styleFailure([&] { Downloader::ensureG2PAssets(root_.path()); });
  EXPECT_EQ(g2p.rfind("StyleTTS2 download failed: kokoro G2P assets: ", 0), 0u) << g2p;
  const std::string models = testing::styleFailure([&] { Downloader::ensureDefaultModels(root_.path()); });
  EXPECT_EQ(models.rfind("StyleTTS2 download failed: ", 0), 0u) << models;
}

}  // namespace styletts2_resource_downloader_test
}  // namespace
}  // namespace sonveil
