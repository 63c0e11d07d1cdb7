#include "sonveil/tts/styletts2/styletts2_synthesizer.h"

#include <gtest/gtest.h>

#include <map>

#include "sonveil/tts/common/styletts2_noise_source.h"
#include "sonveil/tts/styletts2/styletts2_model_store.h"
#include "styletts2_test_support.h"

namespace sonveil {
namespace {
namespace styletts2_synthesizer_test {

namespace fs = std::filesystem;
using V = std::vector<float>;
using Ids = std::vector<int32_t>;

// What each stage received, by stage and feature name.
struct Recorder {
  std::map<std::string, std::map<std::string, coreml::MLMultiArrayPtr>> inputs;
  V values(const std::string& stage, const std::string& name) const { return inputs.at(stage).at(name)->toFloatVector(); }
  std::vector<int64_t> shape(const std::string& stage, const std::string& name) const {
    return inputs.at(stage).at(name)->shape();
  }
};

class StyleTTS2SynthesizerTest : public ::testing::Test {
 protected:
  // A store over a cache holding every bundle; `options` rewrite the default models.
  std::shared_ptr<StyleTTS2Synthesizer> make(const testing::StyleTTS2ModelOptions* options = nullptr) {
    const fs::path folder = dir_.path() / "styletts2";
    fs::remove_all(folder);
    testing::installStyleTTS2Models(folder);
    if (options) testing::writeStyleTTS2DefaultModels(folder, *options);
    store_ = std::make_shared<StyleTTS2ModelStore>(dir_.path(), coreml::MLComputeUnits::cpuOnly);
    store_->loadIfNeeded();
    auto synthesizer = std::make_shared<StyleTTS2Synthesizer>(store_);
    synthesizer->setInputObserver([this](const std::string& stage, const auto& inputs) { rec_.inputs[stage] = inputs; });
    return synthesizer;
  }

  static Ids ids(int count) {
    Ids out;
    for (int i = 0; i < count; ++i) out.push_back(1 + i % 170);
    return out;
  }

  V run(StyleTTS2Synthesizer& s, const Ids& tokens, float alpha = 0.3f, float beta = 0.7f, uint64_t seed = 42) {
    rec_.inputs.clear();
    return s.synthesize(tokens, mel_, 1, alpha, beta, seed);
  }

  testing::ScratchDir dir_;
  std::shared_ptr<StyleTTS2ModelStore> store_;
  Recorder rec_;
  V mel_ = V(80, 0.5f);
};

TEST_F(StyleTTS2SynthesizerTest, BertAndSamplerRunPaddedToTheirBucket) {
  auto synth = make();
  struct Case {
    int tokens;
    int64_t padded;
  };
  for (const Case& c : std::vector<Case>{{57, 57}, {58, 64}, {64, 64}, {200, 256}}) {
    const Ids tokens = ids(c.tokens);
    run(*synth, tokens);
    EXPECT_EQ(rec_.shape("bert", "tokens"), (std::vector<int64_t>{1, c.padded})) << c.tokens;
    EXPECT_EQ(rec_.shape("fused_diffusion_sampler", "embedding"), (std::vector<int64_t>{1, c.padded, 3}));
    const V tokenValues = rec_.values("bert", "tokens");
    const V mask = rec_.values("bert", "attention_mask");
    for (int64_t i = 0; i < c.padded; ++i) {
      const bool real = i < c.tokens;
      EXPECT_EQ(mask[size_t(i)], real ? 1.0f : 0.0f) << c.tokens << " @" << i;
      EXPECT_EQ(tokenValues[size_t(i)], real ? float(tokens[size_t(i)]) : 0.0f) << c.tokens << " @" << i;
    }
    // The text encoder and duration predictor see the real length only.
    EXPECT_EQ(rec_.shape("text_encoder", "tokens"), (std::vector<int64_t>{1, c.tokens}));
    EXPECT_EQ(rec_.shape("duration_predictor", "d_en"), (std::vector<int64_t>{1, 4, c.tokens}));
  }
  EXPECT_EQ(testing::styleFailure([&] { run(*synth, ids(257)); }),
            "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256).");
  EXPECT_TRUE(rec_.inputs.empty()) << "no stage may run for 257 tokens";
  EXPECT_EQ(testing::styleFailure([&] { run(*synth, {}); }),
            "StyleTTS2 text_encoder inference failed: empty token list");
}

TEST_F(StyleTTS2SynthesizerTest, DurationsAlignAndDelayTheFrameFeatures) {
  auto synth = make();
  run(*synth, {5, 9, 7});
  // Two frames a token: F = 6, the decoder gets 512 x 2F.
  EXPECT_EQ(rec_.shape("decoder_upsample", "x_pre"), (std::vector<int64_t>{1, 512, 12}));
  // asr channels carry the token id, expanded to frames and delayed by one.
  EXPECT_EQ(rec_.values("decoder_pre", "asr"), (V{5, 5, 5, 9, 9, 7, 5, 5, 5, 9, 9, 7}));
  // en is d (token-major, four channels of the id) transposed, expanded and delayed.
  const V en = rec_.values("fused_f0n_har_source", "en");
  ASSERT_EQ(en.size(), 24u);
  EXPECT_EQ(V(en.begin(), en.begin() + 6), (V{5, 5, 5, 9, 9, 7}));
  EXPECT_EQ(rec_.values("decoder_pre", "f0_pred"), (V{20, 20, 20, 36, 36, 28}));
  EXPECT_EQ(rec_.shape("decoder_upsample", "har_source"), (std::vector<int64_t>{1, 1, 6}));
}

TEST_F(StyleTTS2SynthesizerTest, StyleBlendAndWaveformTrim) {
  auto synth = make();
  const V samples = run(*synth, {5, 9}, 0.0f, 0.0f);
  // Reference style: the pattern plus the mel mean (0.5).
  V refS(256);
  for (int i = 0; i < 256; ++i) refS[size_t(i)] = (-1.0f + 0.01f * float(i)) + 0.5f;
  const V firstHalf(refS.begin(), refS.begin() + 128), secondHalf(refS.begin() + 128, refS.end());
  EXPECT_EQ(rec_.values("decoder_pre", "ref"), firstHalf);
  EXPECT_EQ(rec_.values("duration_predictor", "s"), secondHalf);
  // The decoder echoes 128 samples of ref, then the 2F = 8 frame values of x_pre (2 x the token
  // id per frame, delayed by one, tiled twice); the last 50 are trimmed.
  V expected(firstHalf.begin(), firstHalf.end());
  for (float v : {10, 10, 10, 18, 10, 10, 10, 18}) expected.push_back(v);
  expected.resize(expected.size() - 50);
  EXPECT_EQ(samples, expected);

  const V sampled = rec_.values("fused_diffusion_sampler", "features");
  EXPECT_EQ(sampled, refS);

  for (const auto& [length, kept] : std::vector<std::pair<int, size_t>>{{40, 0}, {50, 0}, {1000, 950}}) {
    testing::StyleTTS2ModelOptions options;
    options.waveformSamples = length;
    options.frameTrace = false;
    auto other = make(&options);
    EXPECT_EQ(run(*other, {5, 9}).size(), kept) << length;
  }
}

TEST_F(StyleTTS2SynthesizerTest, SeededNoiseMakesRunsRepeatable) {
  auto synth = make();
  const V first = run(*synth, ids(10), 0.3f, 0.7f, 42);
  const V noiseInit = rec_.values("fused_diffusion_sampler", "noise_init");
  const V noisesAux = rec_.values("fused_diffusion_sampler", "noises_aux");
  StyleTTS2NoiseSource source(42);
  EXPECT_EQ(noiseInit, source.nextGaussianArray(256));
  EXPECT_EQ(noisesAux, source.nextGaussianArray(1024));

  EXPECT_EQ(run(*synth, ids(10), 0.3f, 0.7f, 42), first);
  EXPECT_EQ(rec_.values("fused_diffusion_sampler", "noise_init"), noiseInit);
  EXPECT_NE(run(*synth, ids(10), 0.3f, 0.7f, 43), first);
  EXPECT_NE(rec_.values("fused_diffusion_sampler", "noise_init"), noiseInit);
}

TEST_F(StyleTTS2SynthesizerTest, StageOutputCountsAreChecked) {
  testing::StyleTTS2ModelOptions options;
  options.bertThreeOutputs = true;
  auto synth = make(&options);
  EXPECT_EQ(testing::styleFailure([&] { run(*synth, ids(5)); }),
            "StyleTTS2 bert inference failed: expected 2 outputs, got 3");
}

}  // namespace styletts2_synthesizer_test
}  // namespace
}  // namespace sonveil
