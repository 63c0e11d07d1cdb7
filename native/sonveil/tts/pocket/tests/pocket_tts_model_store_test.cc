#include "sonveil/tts/pocket/pocket_tts_model_store.h"

#include <gtest/gtest.h>

#include "sonveil/hub/model_registry.h"
#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"
#include "pocket_test_support.h"

namespace sonveil {
namespace {
namespace pocket_tts_model_store_test {

namespace fs = std::filesystem;
using Placement = PocketTtsModelPlacement;
using Precision = PocketTtsPrecision;

const std::string kCategory = "PocketTtsModelStore";

std::string notFound(const std::function<void()>& f) {
  return testing::pocketFailure(f, PocketTTSError::Case::modelNotFound);
}

class ModelStoreTest : public testing::CachedPackTest {
 protected:
  static void SetUpTestSuite() { writeTemplate({.packMimiEncoder = true}); }
  std::shared_ptr<PocketTtsModelStore> store(Placement placement = Placement::gpu, Precision precision = Precision::fp16,
                                             PocketTtsLanguage language = PocketTtsLanguage::english) {
    return std::make_shared<PocketTtsModelStore>(language, dir_.path(), precision, placement);
  }
  bool logged(const std::string& message, platform::LogType type = platform::LogType::info) const {
    for (const auto& m : env_.logged(type, kCategory))
      if (m == message) return true;
    return false;
  }
};

TEST_F(ModelStoreTest, LoadsOnceAndKeepsWhatItLoaded) {
  const fs::path root = install();
  auto s = store();
  EXPECT_EQ(notFound([&] { s->voiceData("nora"); }), "PocketTTS repository not loaded");
  EXPECT_EQ(notFound([&] { s->condStep(); }), "PocketTTS cond_step model not loaded");
  EXPECT_FALSE(s->isMimiEncoderAvailable());
  s->loadIfNeeded();
  EXPECT_EQ(s->condStep(), s->condPrefill());
  EXPECT_TRUE(s->hasCondPrefill());
  EXPECT_EQ(s->condPrefillStepLayerKeys(), s->condStepLayerKeys());
  EXPECT_EQ(s->flowLMStepLayerKeys().cacheKeys.size(), 6u);
  EXPECT_EQ(s->mimiDecoderKeys().audioOutput, "audio_pcm");
  EXPECT_EQ(s->repoDir(), root);
  EXPECT_EQ(s->constants()->bosEmbedding.size(), 32u);
  EXPECT_EQ(notFound([&] { s->stateModels(); }), "PocketTTS state models not loaded");
  EXPECT_TRUE(logged("Loaded mimi_decoder.mlmodelc (computeUnits=cpuOnly)"));
  EXPECT_TRUE(logged("Loaded flowlm_step.mlmodelc (computeUnits=all)"));
  EXPECT_EQ(s->voiceData("nora").cacheSnapshot->layers.size(), 6u);

  // Nothing is read again: the pack may even go away.
  fs::remove_all(root);
  s->loadIfNeeded();
  EXPECT_EQ(s->voiceData("nora").cacheSnapshot->cacheSeqLen, 4);
  EXPECT_TRUE(hub_.requests().empty());
  EXPECT_ANY_THROW(s->voiceData("nora2"));  // fetched, and the hub has none
}

TEST_F(ModelStoreTest, StatePlacement) {
  install();
  auto s = store(Placement::aneState);
  s->loadIfNeeded();
  EXPECT_FALSE(s->hasCondPrefill());
  EXPECT_EQ(notFound([&] { s->condStep(); }), "PocketTTS cond_step model not loaded");
  EXPECT_EQ(notFound([&] { s->flowLMStepLayerKeys(); }), "PocketTTS flowlm_step layer keys not discovered");
  EXPECT_NE(s->stateModels().prefill, nullptr);
  EXPECT_EQ(s->stateModels().generate->configuration().functionName, "generate");
  EXPECT_EQ(s->stateModels().prefill->configuration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(s->mimiDecoderKeys().stateMapping.size(), 3u);
  EXPECT_TRUE(logged("Loaded pocket_state.mlmodelc (functions: prefill, generate; computeUnits=cpuAndNeuralEngine)"));
}

TEST_F(ModelStoreTest, ModelFilesFollowPrecisionAndPlacement) {
  const fs::path root = install();
  fs::copy(root / "flowlm_step.mlmodelc", root / "flowlm_stepv2.mlmodelc", fs::copy_options::recursive);
  auto int8 = store(Placement::gpu, Precision::int8);
  int8->loadIfNeeded();
  EXPECT_TRUE(logged("Loaded flowlm_stepv2.mlmodelc (computeUnits=all)"));
  EXPECT_FALSE(fs::exists(root / "flowlm_step.mlmodelc")) << "the unused variant is removed";

  fs::copy(root / "cond_prefill.mlmodelc", root / "cond_prefill_ane.mlmodelc", fs::copy_options::recursive);
  fs::copy(root / "flowlm_stepv2.mlmodelc", root / "flowlm_step_ane.mlmodelc", fs::copy_options::recursive);
  auto ane = store(Placement::ane, Precision::int8);
  ane->loadIfNeeded();
  EXPECT_TRUE(logged("Loaded flowlm_step_ane.mlmodelc (computeUnits=cpuAndNeuralEngine)"));
  EXPECT_TRUE(logged("Loaded cond_prefill_ane.mlmodelc (computeUnits=all)"));
  using Kind = PocketTtsLayerKeys::ModelKind;
  EXPECT_EQ(ane->condStepLayerKeys(), PocketTtsLayerKeys::aneKeys(6, Kind::conditioning));
  EXPECT_EQ(ane->flowLMStepLayerKeys(), PocketTtsLayerKeys::aneKeys(6, Kind::flowLM));
}

TEST_F(ModelStoreTest, LoadThatFailedPartWayRunsAgain) {
  const fs::path root = install();
  testing::writeFile(root / "constants_bin" / "bos_emb.bin", std::string(8, '\0'));
  auto s = store();
  EXPECT_THROW(s->loadIfNeeded(), PocketTtsConstantsLoader::LoadError);
  EXPECT_FALSE(s->isLoaded());
  EXPECT_EQ(notFound([&] { s->flowlmStep(); }), "PocketTTS flowlm_step model not loaded");
  EXPECT_EQ(s->repoDir(), root) << "the language root stays known";
  testing::writeFile(root / "constants_bin" / "bos_emb.bin", testing::floatBytes(std::vector<float>(32, 1)));
  s->loadIfNeeded();
  EXPECT_TRUE(s->isLoaded());
  EXPECT_EQ(s->constants()->bosEmbedding[0], 1.0f);
}

TEST_F(ModelStoreTest, SpeakerProjectionFiles) {
  const fs::path root = install();
  auto s = store();
  s->loadIfNeeded();
  const fs::path pinv = testing::pocketRepoRoot(dir_.path()) / "encoder_recover_pinv.bin";
  const fs::path weights = root / "constants_bin" / "speaker_proj_weight.bin";
  testing::writeFile(pinv, testing::floatBytes(std::vector<float>(32768, 0.5f)));
  testing::writeFile(weights, std::string(131071, '\0'));
  EXPECT_FALSE(s->loadSpeakerProjection());
  EXPECT_TRUE(logged("PocketTTS projection file speaker_proj_weight.bin has 131071 bytes, expected 131072; ignoring.",
                     platform::LogType::error));
  testing::writeFile(weights, testing::floatBytes(std::vector<float>(32768, 2.0f)));
  const auto projection = s->loadSpeakerProjection();
  ASSERT_TRUE(projection);
  EXPECT_EQ(projection->encoderRecoverPinv[7], 0.5f);
  EXPECT_EQ(projection->targetProj[7], 2.0f);
  fs::remove(pinv);
  EXPECT_TRUE(s->loadSpeakerProjection()) << "kept once found";
}

TEST_F(ModelStoreTest, MimiEncoderChoice) {
  install("english");
  install("german");
  testing::writeSharedMimiEncoder(testing::pocketRepoRoot(dir_.path()));
  std::vector<float> samples(24000, 0.25f);

  auto english = store();
  EXPECT_EQ(notFound([&] { english->cloneVoice(samples); }), "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first.");
  english->loadMimiEncoderIfNeeded();
  EXPECT_FALSE(english->isMimiEncoderPackLocal()) << "English never uses a pack-local encoder";
  EXPECT_EQ(english->cloneVoice(samples).promptLength, 13);

  auto german = store(Placement::gpu, Precision::fp16, PocketTtsLanguage::german);
  german->loadIfNeeded();
  EXPECT_TRUE(german->isMimiEncoderAvailable());
  german->loadMimiEncoderIfNeeded();
  EXPECT_TRUE(german->isMimiEncoderPackLocal());
  EXPECT_EQ(german->cloneVoice(samples).audioPrompt[0], 0.25f) << "no projection for a pack-local encoder";
  EXPECT_TRUE(hub_.requests().empty());
}

TEST_F(ModelStoreTest, StoreBindingIsScoped) {
  auto a = store(), b = store();
  EXPECT_EQ(PocketTtsSynthesizer::Context::modelStore(), nullptr);
  try {
    PocketTtsSynthesizer::requireModelStore();
    FAIL();
  } catch (const PocketTTSError& e) {
    EXPECT_EQ(e.payload(), "PocketTtsSynthesizer requires a model store context.");
  }
  PocketTtsSynthesizer::withModelStore(a, [&] {
    EXPECT_EQ(PocketTtsSynthesizer::requireModelStore(), a);
    EXPECT_THROW(PocketTtsSynthesizer::withModelStore(b, [&] {
                   EXPECT_EQ(PocketTtsSynthesizer::Context::modelStore(), b);
                   throw std::runtime_error("x");
                 }),
                 std::runtime_error);
    EXPECT_EQ(PocketTtsSynthesizer::Context::modelStore(), a);
    std::thread([&] { EXPECT_EQ(PocketTtsSynthesizer::Context::modelStore(), nullptr); }).join();
  });
  EXPECT_EQ(PocketTtsSynthesizer::Context::modelStore(), nullptr);
}

}  // namespace pocket_tts_model_store_test
}  // namespace
}  // namespace sonveil
