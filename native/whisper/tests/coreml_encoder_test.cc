// The compiled encoder behind whisper.cpp's Core ML hook: the folder written from a model's
// weights computes the model's encoder, whisper.cpp runs it in place of its own, and folders
// that do not fit the model are refused at load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "coreml/whisper-encoder.h"
#include "pelk_process.h"
#include "reference_encoder.h"
#include "whisper.h"
#include "whisper/coreml_encoder/encoder_hook.h"
#include "whisper/encoder_folder/encoder_folder_writer.h"
#include "whisper/testing/encoder_whisper_model.h"

namespace pelk::testing {
namespace {
namespace coreml_encoder_test {

namespace fs = std::filesystem;

std::vector<float> randomMel(size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.5f);
  std::vector<float> mel(count);
  for (auto& v : mel) v = d(gen);
  return mel;
}

float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class CompiledEncoder : public ::testing::Test {
 protected:
  void TearDown() override { encoder_hook::disarm(); }

  // Writes the model and the encoder folder made from it; returns the model path.
  std::string modelWithFolder(const std::string& name, const EncoderModelSpec& spec) {
    const std::string model = dir_ / (name + ".bin");
    writeEncoderWhisperModel(model, spec);
    writeEncoderFolder(model, dir_ / (name + "-encoder.mlmodelc"));
    return model;
  }

  void arm(const EncoderModelSpec& spec) {
    encoder_hook::arm({{kEncoderModelMels, spec.frames, spec.width}, [this](const std::string& line) { log_ += line; }});
  }

  TempDir dir_;
  std::string log_;
};

TEST_F(CompiledEncoder, HookComputesTheModelsEncoder) {
  for (const bool half : {false, true}) {
    SCOPED_TRACE(half ? "f16 weights" : "f32 weights");
    const EncoderModelSpec spec{.half = half};
    const std::string model = modelWithFolder(half ? "half" : "full", spec);
    arm(spec);
    whisper_coreml_context* ctx = whisper_coreml_init((dir_ / (half ? "half" : "full")).append("-encoder.mlmodelc").c_str());
    ASSERT_NE(ctx, nullptr) << log_;
    const int64_t melFrames = 2 * spec.frames;
    std::vector<float> mel = randomMel(static_cast<size_t>(kEncoderModelMels * melFrames), 5);
    std::vector<float> states(static_cast<size_t>(spec.frames * spec.width), -7.0f);
    whisper_coreml_encode(ctx, melFrames, kEncoderModelMels, mel.data(), states.data());
    whisper_coreml_free(ctx);
    EXPECT_FALSE(encoder_hook::takeFailure());
    EXPECT_LT(maxDifference(states, referenceEncoder(model, mel)), 1e-4f);
  }
}

TEST_F(CompiledEncoder, FoldersThatDoNotFitAreRefused) {
  const EncoderModelSpec spec;
  modelWithFolder("good", spec);
  modelWithFolder("narrow", {.width = 32});
  modelWithFolder("short", {.frames = 16});
  fs::copy(dir_ / "good-encoder.mlmodelc", dir_ / "broken-encoder.mlmodelc", fs::copy_options::recursive);
  std::ofstream(dir_ / "broken-encoder.mlmodelc/model.mil") << "program(1.3) { this is not MIL";
  fs::create_directories(dir_ / "empty-encoder.mlmodelc");

  struct Case {
    std::string folder, reason;
  };
  const std::vector<Case> cases = {
      {"narrow", "output 'output' is [1, 32, 32], the model's encoder states are [1, 32, 64]"},
      {"short", "input 'logmel_data' is [1, 80, 32], the model's log-mel is [1, 80, 64]"},
      {"broken", "model.mil"},
      {"empty", "refused"},
      {"missing", "refused"},
  };
  arm(spec);
  for (const auto& c : cases) {
    log_.clear();
    const std::string path = dir_ / (c.folder + "-encoder.mlmodelc");
    EXPECT_EQ(whisper_coreml_init(path.c_str()), nullptr) << c.folder;
    EXPECT_THAT(log_, ::testing::HasSubstr("Core ML encoder '" + path + "' refused: ")) << c.folder;
    EXPECT_THAT(log_, ::testing::HasSubstr(c.reason)) << c.folder;
    EXPECT_EQ(log_.back(), '\n');
  }

  // Disarmed, even a good folder is left to the library's own encoder, silently.
  encoder_hook::disarm();
  log_.clear();
  EXPECT_EQ(whisper_coreml_init((dir_ / "good-encoder.mlmodelc").c_str()), nullptr);
  EXPECT_EQ(log_, "");
}

TEST_F(CompiledEncoder, FailedEncodeZeroesTheStatesAndIsReported) {
  const EncoderModelSpec spec;
  modelWithFolder("m", spec);
  arm(spec);
  whisper_coreml_context* ctx = whisper_coreml_init((dir_ / "m-encoder.mlmodelc").c_str());
  ASSERT_NE(ctx, nullptr);
  // A log-mel window of another length than the folder's.
  std::vector<float> mel(static_cast<size_t>(kEncoderModelMels * 2 * 40), 0.5f);
  std::vector<float> states(static_cast<size_t>(40 * spec.width), 9.0f);
  whisper_coreml_encode(ctx, 2 * 40, kEncoderModelMels, mel.data(), states.data());
  whisper_coreml_free(ctx);
  EXPECT_THAT(states, ::testing::Each(0.0f));
  EXPECT_TRUE(encoder_hook::takeFailure());
  EXPECT_FALSE(encoder_hook::takeFailure());
  EXPECT_THAT(log_, ::testing::HasSubstr("Core ML encoder failed: log-mel of 80 x 80, the encoder takes 80 x 64\n"));
}

// Logits of the first decoded token after encoding a log-mel window in `state`.
std::vector<float> firstLogits(whisper_context* ctx, whisper_state* state, const std::vector<float>& mel) {
  const int frames = static_cast<int>(mel.size() / kEncoderModelMels);
  EXPECT_EQ(whisper_set_mel_with_state(ctx, state, mel.data(), frames, kEncoderModelMels), 0);
  EXPECT_EQ(whisper_encode_with_state(ctx, state, 0, 2), 0);
  const whisper_token sot = whisper_token_sot(ctx);
  EXPECT_EQ(whisper_decode_with_state(ctx, state, &sot, 1, 0, 2), 0);
  const float* logits = whisper_get_logits_from_state(state);
  return std::vector<float>(logits, logits + whisper_n_vocab(ctx));
}

TEST_F(CompiledEncoder, LibraryRunsTheFolderInPlaceOfItsOwnEncoder) {
  const EncoderModelSpec spec;
  const std::string model = modelWithFolder("m", spec);
  // The same model beside a folder whose states point the other way.
  const std::string flippedModel = dir_ / "flipped.bin";
  writeEncoderWhisperModel(flippedModel, {.flipped = true});
  writeEncoderFolder(flippedModel, dir_ / "other-encoder.mlmodelc");
  fs::copy_file(model, dir_ / "other.bin");

  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = false;
  // With flash attention the library's own encoder also attends over the zero rows that pad its
  // key/value buffer to 256 frames (no mask), which is not the model's network.
  params.flash_attn = false;
  whisper_context* ctx = whisper_init_from_file_with_params_no_state(model.c_str(), params);
  whisper_context* other = whisper_init_from_file_with_params_no_state((dir_ / "other.bin").c_str(), params);
  ASSERT_NE(ctx, nullptr);
  ASSERT_NE(other, nullptr);
  arm(spec);
  whisper_state* compiled = whisper_init_state(ctx);
  whisper_state* flipped = whisper_init_state(other);
  encoder_hook::disarm();
  whisper_state* own = whisper_init_state(ctx);
  ASSERT_TRUE(compiled && flipped && own);

  const std::vector<float> mel = randomMel(static_cast<size_t>(kEncoderModelMels * 2 * spec.frames), 9);
  const std::vector<float> a = firstLogits(ctx, compiled, mel);
  const std::vector<float> b = firstLogits(ctx, own, mel);
  const std::vector<float> c = firstLogits(other, flipped, mel);
  EXPECT_FALSE(encoder_hook::takeFailure());
  // The decoder computes in f16: a few units in the last place of logits up to about 5.
  EXPECT_LT(maxDifference(a, b), 5e-3f);
  const int probe = kProbeToken + switchDimension(spec);
  EXPECT_GT(a[probe], 1.0f);
  EXPECT_LT(c[probe], -1.0f);

  whisper_free_state(compiled);
  whisper_free_state(flipped);
  whisper_free_state(own);
  whisper_free(ctx);
  whisper_free(other);
}

}  // namespace coreml_encoder_test
}  // namespace
}  // namespace pelk::testing
