#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/common/lfr_front_end.h"
#include "sonveil/asr/paraformer/paraformer_models.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/asr/sensevoice/sense_voice_models.h"
#include "sonveil/asr/sensevoice/testing/sense_voice_test_models.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {
namespace sense_voice_models_test {

namespace fs = std::filesystem;
using platform::testing::TempDir;

std::string errorText(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

std::string processingFailed(const std::string& message) { return ASRError::processingFailed(message).what(); }

// Both models' constants side by side: both pick their buckets through the shared front end.
TEST(ParaformerConfigTest, BucketsAndPrecisions) {
  const std::vector<std::pair<int, int>> encoder = {{0, 128}, {128, 128}, {129, 256}, {1800, 1800}, {5000, 1800}};
  for (const auto& [frames, bucket] : encoder) EXPECT_EQ(ParaformerConfig::pickEncoderBucket(frames), bucket) << frames;
  EXPECT_EQ(SenseVoiceConfig::pickBucket(513), 1024);
  EXPECT_EQ(SenseVoiceConfig::pickBucket(1800), 1800);
  EXPECT_EQ(SenseVoiceConfig::maxFrames, 1800);
  EXPECT_EQ(LfrFrontEnd::pickBucket({}, 7), 1800);

  EXPECT_EQ(ParaformerPrecision::fromRawValue("int8"), ParaformerPrecision::int8);
  EXPECT_EQ(ParaformerPrecision::fromRawValue("fp16"), ParaformerPrecision::fp16);
  EXPECT_EQ(SenseVoiceEncoderPrecision::fromRawValue("fp32"), SenseVoiceEncoderPrecision::fp32);
  for (const char* text : {"FP16", "Int8", "fp32", "", "int8 "}) {
    EXPECT_FALSE(ParaformerPrecision::fromRawValue(text)) << text;
  }
  EXPECT_FALSE(SenseVoiceEncoderPrecision::fromRawValue("FP32"));
  EXPECT_EQ(ParaformerModels::decoderName(ParaformerPrecision::int8), "ParaformerDecoder_int8");
  EXPECT_EQ(SenseVoiceModels::encoderName(SenseVoiceEncoderPrecision::fp16), "SenseVoiceSmall");
}

class SenseVoiceModelsLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir("sense-voice-models");
    testing::writeSenseVoiceModels(folder_->path() / "sensevoice");
    testing::writeVocabularyArray(folder_->path() / "sensevoice", {"<blank>", "a"});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path senseVoice() { return folder_->path() / "sensevoice"; }
  static TempDir* folder_;
};
TempDir* SenseVoiceModelsLoadingTest::folder_ = nullptr;

TEST_F(SenseVoiceModelsLoadingTest, SenseVoicePrecisionsPickTheirEncoder) {
  testing::LogCapture log;
  const SenseVoiceModels fp32 = SenseVoiceModels::load(senseVoice(), SenseVoiceEncoderPrecision::fp32);
  EXPECT_EQ(fp32.encoder->configuration().computeUnits, coreml::MLComputeUnits::all);
  EXPECT_EQ(fp32.preprocessor->configuration().computeUnits, coreml::MLComputeUnits::cpuOnly);
  EXPECT_EQ(log.lines("SenseVoiceModels"), std::vector<std::string>{"Loaded SenseVoice (encoder: fp32, vocab: 2)"});

  TempDir copy;
  fs::copy(senseVoice(), copy.path(), fs::copy_options::recursive);
  fs::remove_all(copy.path() / "SenseVoiceSmall_fp32.mlmodelc");
  fs::remove_all(copy.path() / "SenseVoiceSmall.mlmodelc");
  EXPECT_EQ(errorText([&] { SenseVoiceModels::load(copy.path(), SenseVoiceEncoderPrecision::fp32); }),
            processingFailed("SenseVoice model not found: SenseVoiceSmall_fp32"));
  const SenseVoiceModels fp16Missing = SenseVoiceModels::load(copy.path(), SenseVoiceEncoderPrecision::int8);
  EXPECT_EQ(fp16Missing.encoder->configuration().computeUnits, coreml::MLComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(SenseVoiceModels::modelsExist(copy.path(), SenseVoiceEncoderPrecision::int8));
  EXPECT_FALSE(SenseVoiceModels::modelsExist(copy.path(), SenseVoiceEncoderPrecision::fp16));
  fs::remove(copy.path() / "vocab.json");
  EXPECT_FALSE(SenseVoiceModels::modelsExist(copy.path(), SenseVoiceEncoderPrecision::int8));
}

}  // namespace sense_voice_models_test
}  // namespace
}  // namespace sonveil
