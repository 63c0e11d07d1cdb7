#include "sonveil/tts/varnel/varnel_synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sonveil/tts/common/paired_gaussian_source.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/kokoro/testing/thrown_error.h"
#include "sonveil/tts/varnel/testing/varnel_test_models.h"
#include "sonveil/tts/varnel/varnel_error.h"
#include "varnel_fixture.h"

namespace sonveil {
namespace {
namespace varnel_synthesizer_test {

using Synth = VarnelSynthesizer;

template <typename Call>
VarnelError varnelError(Call&& call) {
  return testing::thrownError<VarnelError>(call);
}

class VarnelSynthesizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ScratchDir;
    testing::writeVarnelTextModel(dir_->path() / "text", testing::varnelDurationTable());
    testing::writeVarnelAcousticModel(dir_->path() / "acoustic");
    testing::writeVarnelAcousticModel(dir_->path() / "framesFirst", true);
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::shared_ptr<coreml::MLModel> load(const char* name) { return coreml::MLModel::load(dir_->path() / name); }
  static std::vector<float> run(const std::vector<std::int32_t>& ids, float speed, std::uint64_t seed = 7,
                                const char* acoustic = "acoustic") {
    return Synth::synthesize(ids, speed, seed, *load("text"), *load(acoustic));
  }
  // The id spoken at each frame: audio minus the seeded noise.
  static std::vector<float> framesOf(const std::vector<float>& audio, std::uint64_t seed = 7) {
    const auto noise = PairedGaussianSource::samples(seed, audio.size());
    std::vector<float> ids;
    for (std::size_t f = 0; f < audio.size() / 600; ++f) {
      const float id = std::round(audio[f * 600] - noise[f * 600]);
      for (std::size_t i = f * 600; i < (f + 1) * 600; ++i) {
        if (audio[i] != noise[i] + id) ADD_FAILURE() << "sample " << i << " is not noise + " << id;
      }
      ids.push_back(id);
    }
    return ids;
  }

  static inline testing::ScratchDir* dir_ = nullptr;
};

TEST_F(VarnelSynthesizerTest, DurationsOverTheSpeedExpandTheStreams) {
  EXPECT_EQ(framesOf(run({0, 1, 2, 0}, 1.0f)), (std::vector<float>{0, 1, 1, 2, 2, 2, 2, 0}));
  const auto slow = framesOf(run({0, 1, 2, 0}, 0.5f));
  EXPECT_EQ(slow.size(), 2u + 5 + 7 + 2);
  EXPECT_EQ(std::count(slow.begin(), slow.end(), 1.0f), 5);
  EXPECT_EQ(std::count(slow.begin(), slow.end(), 2.0f), 7);
  EXPECT_EQ(run({61, 61, 61}, 1.0f).size(), 3u * 600);  // 0.4 rounds to 0, raised to 1

  EXPECT_EQ(Synth::frameCounts(std::vector<float>{0.4f, 2.5f, 3.5f, -7, 0.5f}, 1.0f),
            (std::vector<std::int64_t>{1, 2, 4, 1, 1}));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    EXPECT_EQ(varnelError([&] { Synth::frameCounts(std::vector<float>{1, bad}, 1.0f); }).errorCase(),
              VarnelError::Case::predictionFailed);
  }
}

TEST_F(VarnelSynthesizerTest, InputsAndLimits) {
  for (const auto& [speed, text] : std::vector<std::pair<float, std::string>>{
           {0.0f, "0.0"}, {-1.0f, "-1.0"}, {std::numeric_limits<float>::quiet_NaN(), "nan"}}) {
    EXPECT_EQ(varnelError([&] { run({0, 5, 0}, speed); }).description(),
              "Varnel input processing failed: speed must be > 0, got " + text);
  }
  EXPECT_EQ(varnelError([&] { run({0, 0}, 1); }).description(),
            "Varnel input processing failed: token count 2 out of range (3...512)");
  EXPECT_EQ(varnelError([&] { run(std::vector<std::int32_t>(513, 5), 1); }).payload(),
            "token count 513 out of range (3...512)");
  EXPECT_EQ(varnelError([&] { run({0, 60, 0}, 1); }).description(),
            "Predicted duration 4001 frames exceeds the model limit (4000); shorten the input.");
  EXPECT_EQ(varnelError([&] { run({0, 5, 0}, 1, 7, "framesFirst"); }).description(),
            "Varnel CoreML prediction failed: output 'audio' has shape [3, 600, 1], expected 1\u00D71800");
}

TEST_F(VarnelSynthesizerTest, ReadsOutputsThroughTheirStrides) {
  // [1, 2, 3] stored with a padded row: stride 4 between channels.
  auto storage = coreml::MLMultiArray::make({8}, coreml::DataType::Float32);
  const float values[] = {1, 2, 3, -1, 4, 5, 6, -1};
  std::copy(std::begin(values), std::end(values), storage->data<float>());
  const auto padded = coreml::MLMultiArray::view(storage, 0, {1, 2, 3}, {8, 4, 1});
  auto half = coreml::MLMultiArray::make({1, 3}, coreml::DataType::Float16);
  const coreml::MLDictionaryFeatureProvider provider(
      {{"d", coreml::MLFeatureValue(padded)}, {"h", coreml::MLFeatureValue(half)}});
  EXPECT_EQ(Synth::readChannelsByTime(provider, "d", 2, 3), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(varnelError([&] { Synth::readChannelsByTime(provider, "d", 3, 2); }).payload(),
            "output 'd' has shape [1, 2, 3], expected 3\u00D72");
  EXPECT_EQ(varnelError([&] { Synth::readChannelsByTime(provider, "h", 1, 3); }).payload(),
            "output 'h' is not float32");
  EXPECT_EQ(varnelError([&] { Synth::readChannelsByTime(provider, "x", 1, 3); }).payload(), "missing output 'x'");

  EXPECT_EQ(Synth::expand(std::vector<float>{1, 2, 3, 4}, 2, std::vector<std::int64_t>{2, 1}),
            (std::vector<float>{1, 1, 2, 3, 3, 4}));
}

TEST_F(VarnelSynthesizerTest, SeededNoise) {
  const auto zero = PairedGaussianSource::samples(0, 100001);
  EXPECT_EQ(zero, PairedGaussianSource::samples(0x9E3779B97F4A7C15ULL, 100001));
  EXPECT_NE(zero, PairedGaussianSource::samples(1, 100001));
  double sum = 0, squares = 0;
  for (float v : zero) sum += v, squares += double(v) * v;
  EXPECT_NEAR(sum / zero.size(), 0.0, 0.02);
  EXPECT_NEAR(squares / zero.size(), 1.0, 0.02);
  EXPECT_EQ(run({0, 1, 2, 0}, 1.0f, 42), run({0, 1, 2, 0}, 1.0f, 42));
  EXPECT_NE(run({0, 1, 2, 0}, 1.0f, 42), run({0, 1, 2, 0}, 1.0f, 43));
}

}  // namespace varnel_synthesizer_test
}  // namespace
}  // namespace sonveil
