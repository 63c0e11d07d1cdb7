#include "sonveil/tts/moravin/moravin_synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "moravin_test_support.h"
#include "sonveil/hub/repo.h"
#include "sonveil/tts/common/paired_gaussian_source.h"
#include "sonveil/tts/moravin/moravin_model_store.h"

namespace sonveil {
namespace {
namespace moravin_synthesizer_test {

namespace fs = std::filesystem;
using V = std::vector<float>;

class MoravinSynthesizerTest : public ::testing::Test {
 protected:
  // A synthesizer over a fresh cache holding the encoder of `spec` and every bucket.
  MoravinSynthesizer make(const testing::MoravinEncoderSpec& spec) {
    roots_.push_back(std::make_unique<testing::ScratchDir>());
    const fs::path root = roots_.back()->path();
    testing::writeMoravinModels(root / Repo(Repo::moravinNano).folderName(), spec);
    auto store = std::make_shared<MoravinModelStore>(MoravinVariant::nano, root, coreml::MLComputeUnits::cpuOnly);
    store->loadIfNeeded();
    return MoravinSynthesizer(store, MoravinVariant::nano);
  }

  static std::vector<int32_t> ids(int n) { return std::vector<int32_t>(size_t(n), 5); }
  static constexpr int B = 256;  // smallest bucket
  // The latent value of channel c, frame f in the audio of bucket `bucket`.
  static float latent(const V& audio, int c, int f, int bucket = B) { return audio.at(size_t(c * bucket + f)); }

  std::vector<std::unique_ptr<testing::ScratchDir>> roots_;
};

TEST_F(MoravinSynthesizerTest, ZeroNoiseGivesThePriorMeansExpanded) {
  auto spec = testing::moravinSpec();
  spec.logw[1] = std::log(2.5f);  // token 1: three frames
  auto synth = make(spec);
  const V audio = synth.synthesize(ids(3), 0.0f, 1.0f, 42);
  // Durations 1, 3, 1: T = 5 frames, 1280 samples kept.
  ASSERT_EQ(audio.size(), 5u * 256u);
  const int tokenOfFrame[] = {0, 1, 1, 1, 2};
  for (int c = 1; c < 4; ++c) {
    for (int f = 0; f < 5; ++f) {
      EXPECT_FLOAT_EQ(latent(audio, c, f), 0.001f * float(c) + 0.0001f * float(tokenOfFrame[f])) << c << "," << f;
    }
    EXPECT_EQ(latent(audio, c, 5), 0.0f) << "frames past T stay zero";
  }
}

TEST_F(MoravinSynthesizerTest, SpeedBucketsAndLength) {
  auto synth = make(testing::moravinSpec(std::log(3.0f)));
  // Speed 2: ceil(3 / 2) = 2 frames a token.
  EXPECT_EQ(synth.synthesize(ids(4), 0.0f, 2.0f, 1).size(), 8u * 256u);

  auto ones = make(testing::moravinSpec());
  const V full = ones.synthesize(ids(256), 0.0f, 1.0f, 1);
  EXPECT_EQ(full.size(), 65536u) << "256 frames use bucket 256 and keep 256 x 256 samples";
  const V over = ones.synthesize(ids(257), 0.0f, 1.0f, 1);
  ASSERT_EQ(over.size(), 257u * 256u);
  for (int f = 257; f < 384; ++f) EXPECT_EQ(latent(over, 1, f, 384), 0.0f) << f;
  EXPECT_FLOAT_EQ(latent(over, 1, 256, 384), 0.001f + 0.0001f * 256);

  EXPECT_EQ(testing::moravinFailure([&] { ones.synthesize({}, 0.0f, 1.0f, 1); }),
            "Moravin input processing failed: token count 0 out of range (1...512)");
  EXPECT_EQ(testing::moravinFailure([&] { ones.synthesize(ids(513), 0.0f, 1.0f, 1); }),
            "Moravin input processing failed: token count 513 out of range (1...512)");
  auto long5 = make(testing::moravinSpec(std::log(4.5f)));
  EXPECT_EQ(testing::moravinFailure([&] { long5.synthesize(ids(512), 0.0f, 1.0f, 1); }),
            "Predicted duration 2560 frames exceeds the largest bucket (2048); shorten the input chunk.");
}

TEST_F(MoravinSynthesizerTest, SeededLatentIsRepeatable) {
  auto synth = make(testing::moravinSpec());
  const V a = synth.synthesize(ids(4), 0.667f, 1.0f, 42);
  EXPECT_EQ(synth.synthesize(ids(4), 0.667f, 1.0f, 42), a);
  EXPECT_NE(synth.synthesize(ids(4), 0.667f, 1.0f, 43), a);
  EXPECT_EQ(synth.synthesize(ids(4), 0.667f, 1.0f, 0), synth.synthesize(ids(4), 0.667f, 1.0f, 0x9E3779B97F4A7C15ULL));

  // Frame, then channel order from one source: channel c of frame f takes value f * 128 + c.
  PairedGaussianSource source(42);
  V draws;
  for (int i = 0; i < 4 * 128; ++i) draws.push_back(source.next());
  for (int f = 0; f < 4; ++f) {
    for (int c : {1, 2, 3}) {
      const float expected = (0.001f * float(c) + 0.0001f * float(f)) + (draws[size_t(f * 128 + c)] * 0.5f) * 0.667f;
      EXPECT_FLOAT_EQ(latent(a, c, f), std::clamp(expected, -1.0f, 1.0f)) << c << "," << f;
    }
  }
}

TEST_F(MoravinSynthesizerTest, FadeAndClip) {
  V hundred(100, 1.0f);
  MoravinSynthesizer::edgeFade(hundred);
  EXPECT_EQ(hundred[0], 0.0f);
  EXPECT_EQ(hundred[99], 0.0f);
  EXPECT_FLOAT_EQ(hundred[49], 49.0f / 50.0f);
  EXPECT_FLOAT_EQ(hundred[50], 49.0f / 50.0f);
  V one{0.5f};
  MoravinSynthesizer::edgeFade(one);
  EXPECT_EQ(one[0], 0.5f);

  auto spec = testing::moravinSpec();
  spec.mP[1 * 512 + 0] = 1.7f;
  spec.mP[2 * 512 + 0] = std::nanf("");
  spec.mP[3 * 512 + 0] = -3.0f;
  auto synth = make(spec);
  const V audio = synth.synthesize(ids(4), 0.0f, 1.0f, 1);
  EXPECT_EQ(latent(audio, 1, 0), 1.0f);
  EXPECT_EQ(latent(audio, 2, 0), -1.0f);
  EXPECT_EQ(latent(audio, 3, 0), -1.0f);
}

TEST_F(MoravinSynthesizerTest, BrokenEncoderOutputsAreRefused) {
  auto spec = testing::moravinSpec();
  spec.shortPrior = true;
  auto shortPrior = make(spec);
  EXPECT_EQ(testing::moravinFailure([&] { shortPrior.synthesize(ids(2), 0.0f, 1.0f, 1); })
                .rfind("Moravin CoreML prediction failed: output 'm_p' holds", 0),
            0u);
  auto infinite = make(testing::moravinSpec(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(testing::moravinFailure([&] { infinite.synthesize(ids(2), 0.0f, 1.0f, 1); })
                .rfind("Moravin input processing failed: duration of token 0", 0),
            0u);
  auto ones = make(testing::moravinSpec());
  EXPECT_EQ(testing::moravinFailure([&] { ones.synthesize(ids(2), 0.0f, 0.0f, 1); })
                .rfind("Moravin input processing failed: duration of token 0", 0),
            0u);
  auto silent = make(testing::moravinSpec(-std::numeric_limits<float>::infinity()));
  EXPECT_EQ(testing::moravinFailure([&] { silent.synthesize(ids(2), 0.0f, 1.0f, 1); }),
            "Moravin input processing failed: predicted zero total duration");
}

}  // namespace moravin_synthesizer_test
}  // namespace
}  // namespace sonveil
