#include "sonveil/tts/pocket/pocket_tts_resource_downloader.h"

#include <gtest/gtest.h>

#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/retry_policy.h"
#include "pocket_test_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_resource_downloader_test {

namespace fs = std::filesystem;
using Downloader = PocketTtsResourceDownloader;
using testing::FakeHub;
using testing::writeBundleStub;
using testing::writeFile;

const std::string kInfo = "PocketTtsResourceDownloader";

class ResourceDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ModelRegistry::setBaseURL(hub_.baseURL()); }

  void serve(const std::string& path, const std::string& content = "x") {
    hub_.addFile(testing::pocketRepoId(), "main", path, content);
  }
  // A complete compiled bundle on the hub.
  void serveBundle(const std::string& folder) {
    serve(folder + "/coremldata.bin", "data");
    serve(folder + "/model.mil", "program");
  }
  fs::path root() const { return dir_.path(); }
  fs::path repo() const { return testing::pocketRepoRoot(root()); }
  fs::path language(const std::string& raw = "english") const { return testing::pocketLanguageRoot(root(), raw); }
  // A cached pack: the gpu/fp16 models as stubs and a constants folder.
  void cachePack(const std::string& raw, bool bosBeforeVoice = true) {
    for (const char* bundle : {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc"})
      writeBundleStub(language(raw) / bundle);
    writeFile(language(raw) / "constants_bin" / "bos_emb.bin", "b");
    if (bosBeforeVoice) writeFile(language(raw) / "constants_bin" / "bos_before_voice.bin", "b");
  }
  size_t requestsFor(const std::string& file) const {
    size_t n = 0;
    for (const auto& r : hub_.requests())
      if (r.path.find(file) != std::string::npos) ++n;
    return n;
  }
  bool logged(const std::string& message, platform::LogType type = platform::LogType::info) const {
    for (const auto& m : env_.logged(type, kInfo))
      if (m == message) return true;
    return false;
  }

  testing::HubEnvironment env_;
  FakeHub hub_;
  testing::PocketTempDir dir_;
};

TEST_F(ResourceDownloaderTest, SkipRule) {
  const std::set<std::string> gpu{"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc",
                                  "mimi_decoder.mlmodelc", "constants_bin"};
  struct Row {
    std::string path;
    bool skip;
  };
  const Row rows[] = {
      {"v2.1/english/flowlm_step.mlmodelc/model.mil", false},
      {"v2.1/english/flowlm_stepv2.mlmodelc/model.mil", true},
      {"v2.1/english/cond_prefill_ane.mlmodelc", true},
      {"v2.1/english/pocket_state.mlmodelc/weights/weight.bin", true},
      {"v2.1/english/mimi_encoderv3.mlmodelc/coremldata.bin", true},
      {"v2.1/english/flowlm_step.mlpackage", true},
      {"v2.1/english/src/flowlm_step.mlpackage/Manifest.json", true},
      {"v2.1/english/.DS_Store", true},
      {"v2.1/english/constants_bin/.DS_Store", true},
      {"v2.1/english/verify.wav", true},
      {"v2.1/english/constants/old.bin", true},
      {"v2.1/english/constants_bin/bos_emb.bin", false},
      {"v2.1/english/constants_bin/mimi_init_state/attn0_offset.bin", false},
      {"v2.1/english/README.md", false},
      {"v2.1/english/flowlm_step.mlmodelc/inner.mlmodelc/x", false},  // only the first bundle counts
  };
  for (const Row& r : rows) EXPECT_EQ(Downloader::shouldSkipAsset(r.path, gpu), r.skip) << r.path;
}

TEST_F(ResourceDownloaderTest, FreshPackDownloadTakesOnlyWhatThePlacementNeeds) {
  const std::string p = "v2.1/english/";
  for (const char* bundle : {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc",
                             "flowlm_stepv2.mlmodelc", "cond_prefill_ane.mlmodelc", "pocket_state.mlmodelc", "mimi_encoderv3.mlmodelc"})
    serveBundle(p + bundle);
  for (const char* file : {"constants_bin/bos_emb.bin", "constants_bin/nora.safetensors", "README.md", ".DS_Store", "verify.wav",
                           "constants/old.bin", "export/flowlm_step.mlpackage/Manifest.json"})
    serve(p + file);
  const fs::path result = Downloader::ensureModels(PocketTtsLanguage::english, root(), PocketTtsPrecision::fp16,
                                                   PocketTtsModelPlacement::gpu);
  EXPECT_EQ(result, language());
  for (const char* kept : {"cond_prefill.mlmodelc/coremldata.bin", "flowlm_step.mlmodelc/model.mil", "mimi_decoder.mlmodelc/model.mil",
                           "constants_bin/bos_emb.bin", "constants_bin/nora.safetensors", "README.md"})
    EXPECT_TRUE(fs::exists(language() / kept)) << kept;
  for (const char* skipped : {"flowlm_stepv2.mlmodelc", "cond_prefill_ane.mlmodelc", "pocket_state.mlmodelc", "mimi_encoderv3.mlmodelc",
                              ".DS_Store", "verify.wav", "constants", "export"})
    EXPECT_FALSE(fs::exists(language() / skipped)) << skipped;
  for (const char* file : {"flowlm_stepv2.mlmodelc/model.mil", "pocket_state.mlmodelc/coremldata.bin", "constants/old.bin",
                           "verify.wav", "Manifest.json"})
    EXPECT_EQ(requestsFor(file), 0u) << file;
  EXPECT_EQ(requestsFor("encoder_recover_pinv.bin"), 0u) << "a 6-layer pack needs no reprojection matrix";
}

TEST_F(ResourceDownloaderTest, CachedPackDropsTheOtherVariantAndBackfills) {
  cachePack("english", false);
  writeBundleStub(language() / "flowlm_stepv2.mlmodelc");
  serve("v2.1/english/constants_bin/bos_before_voice.bin", "bos!");
  Downloader::ensureModels(PocketTtsLanguage::english, root(), PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu);
  EXPECT_FALSE(fs::exists(language() / "flowlm_stepv2.mlmodelc"));
  EXPECT_TRUE(logged("Removed unused PocketTTS variant on disk: flowlm_stepv2.mlmodelc"));
  EXPECT_EQ(testing::readFile(language() / "constants_bin" / "bos_before_voice.bin"), "bos!");
  EXPECT_EQ(requestsFor("speaker_proj_weight.bin") + requestsFor("encoder_recover_pinv.bin"), 0u);
  // int8 keeps flowlm_stepv2 and drops flowlm_step.
  writeBundleStub(language() / "flowlm_stepv2.mlmodelc");
  Downloader::ensureModels(PocketTtsLanguage::english, root(), PocketTtsPrecision::int8, PocketTtsModelPlacement::gpu);
  EXPECT_TRUE(fs::exists(language() / "flowlm_stepv2.mlmodelc"));
  EXPECT_FALSE(fs::exists(language() / "flowlm_step.mlmodelc"));
}

TEST_F(ResourceDownloaderTest, BigPacksBackfillProjectionFilesBestEffort) {
  cachePack("german_24l");
  // The hub lacks both files: loading goes on with a warning.
  EXPECT_EQ(Downloader::ensureModels(PocketTtsLanguage::german24L, root(), PocketTtsPrecision::fp16,
                                     PocketTtsModelPlacement::gpu),
            language("german_24l"));
  EXPECT_EQ(requestsFor("v2.1/german_24l/constants_bin/speaker_proj_weight.bin"), 1u);
  EXPECT_EQ(requestsFor("encoder_recover_pinv.bin"), 1u);
  EXPECT_FALSE(env_.warnings(kInfo).empty());
  serve("v2.1/german_24l/constants_bin/speaker_proj_weight.bin", "weights");
  serve("encoder_recover_pinv.bin", "pinv");
  Downloader::ensureModels(PocketTtsLanguage::german24L, root(), PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu);
  EXPECT_EQ(testing::readFile(language("german_24l") / "constants_bin" / "speaker_proj_weight.bin"), "weights");
  EXPECT_EQ(testing::readFile(repo() / "encoder_recover_pinv.bin"), "pinv");
}

TEST_F(ResourceDownloaderTest, HalfDownloadedBundleIsFetchedAgain) {
  cachePack("english");
  fs::remove(language() / "mimi_decoder.mlmodelc" / "coremldata.bin");
  serveBundle("v2.1/english/mimi_decoder.mlmodelc");
  Downloader::ensureModels(PocketTtsLanguage::english, root(), PocketTtsPrecision::fp16, PocketTtsModelPlacement::gpu);
  EXPECT_TRUE(fs::exists(language() / "mimi_decoder.mlmodelc" / "coremldata.bin"));
}

TEST_F(ResourceDownloaderTest, StatePlacementNeedsTheStateModel) {
  serveBundle("v2.1/english/mimi_decoder.mlmodelc");
  serve("v2.1/english/constants_bin/bos_emb.bin");
  try {
    Downloader::ensureModels(PocketTtsLanguage::english, root(), PocketTtsPrecision::fp16, PocketTtsModelPlacement::aneState);
    FAIL() << "no error";
  } catch (const PocketTTSError& e) {
    EXPECT_EQ(e.errorCase(), PocketTTSError::Case::modelNotFound);
    EXPECT_NE(e.payload().find((language() / "pocket_state.mlmodelc").string()), std::string::npos) << e.payload();
  }
}

TEST_F(ResourceDownloaderTest, PackLocalEncoder) {
  const std::string bundle = "v2.1/german/mimi_encoderv3.mlmodelc";
  // Damaged on the hub (no coremldata.bin): cleared, fetched once more, then given up.
  serve(bundle + "/model.mil");
  EXPECT_FALSE(Downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, root()));
  EXPECT_EQ(requestsFor(bundle + "/model.mil"), 2u);
  EXPECT_TRUE(logged("Per-language Mimi encoder bundle for german is corrupt after resume; clearing and re-downloading once...",
                     platform::LogType::error));
  serve(bundle + "/coremldata.bin");
  EXPECT_EQ(Downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, root()), repo() / bundle);
  // Nothing on the hub for this pack: none, with a warning.
  EXPECT_FALSE(Downloader::ensurePackMimiEncoder(PocketTtsLanguage::italian, root()));
  // Cancellation passes out.
  platform::CancellationToken cancelled;
  cancelled.cancel();
  try {
    Downloader::ensurePackMimiEncoder(PocketTtsLanguage::spanish, root(), cancelled);
    FAIL() << "no error";
  } catch (...) {
    EXPECT_TRUE(RetryPolicy::isCancellation(std::current_exception()));
  }
}

TEST_F(ResourceDownloaderTest, SharedEncoder) {
  serveBundle("mimi_encoderv2.mlmodelc");
  EXPECT_EQ(Downloader::ensureMimiEncoder(root()), repo() / "mimi_encoderv2.mlmodelc");
  EXPECT_TRUE(fs::exists(repo() / "mimi_encoderv2.mlmodelc" / "coremldata.bin"));
  const size_t before = hub_.requests().size();
  Downloader::ensureMimiEncoder(root());
  EXPECT_EQ(hub_.requests().size(), before);
  EXPECT_TRUE(logged("Mimi encoder found in cache"));
}

TEST_F(ResourceDownloaderTest, Voices) {
  testing::writePackConstants(language(), {.voices = {}});
  serve("v2.1/english/constants_bin/myvoice1.safetensors", testing::voiceSafetensors(6, 2, 2));
  const auto voice = Downloader::ensureVoice("my voice-1", PocketTtsLanguage::english, language());
  EXPECT_EQ(voice.cacheSnapshot->layers.size(), 6u);
  EXPECT_TRUE(fs::exists(language() / "constants_bin" / "myvoice1.safetensors"));
  Downloader::ensureVoice("myvoice1", PocketTtsLanguage::english, language());
  EXPECT_EQ(requestsFor("myvoice1.safetensors"), 1u);
  try {
    Downloader::ensureVoice("--", PocketTtsLanguage::english, language());
    FAIL() << "no error";
  } catch (const PocketTTSError& e) {
    EXPECT_EQ(e.payload(), "Invalid voice name: --");
  }
  EXPECT_ANY_THROW(Downloader::ensureVoice("ghost", PocketTtsLanguage::english, language()));
}

TEST_F(ResourceDownloaderTest, DefaultRootIsTheSynthesisCache) {
  const char* previous = getenv("HOME");
  const std::string saved = previous ? previous : "";
  setenv("HOME", root().c_str(), 1);
  EXPECT_EQ(Downloader::repositoryRoot(std::nullopt), root() / ".cache" / "sonveil" / "Models" / "pocket-tts");
  EXPECT_TRUE(fs::is_directory(root() / ".cache" / "sonveil"));
  if (previous) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace pocket_tts_resource_downloader_test
}  // namespace
}  // namespace sonveil
