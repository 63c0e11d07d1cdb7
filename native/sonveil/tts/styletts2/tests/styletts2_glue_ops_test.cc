#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sonveil/tts/styletts2/styletts2_error.h"
#include "sonveil/tts/styletts2/styletts2_glue_ops.h"

namespace sonveil {
namespace {
namespace styletts2_glue_ops_test {

namespace G = StyleTTS2GlueOps;
using V = std::vector<float>;

coreml::MLMultiArrayPtr logitsOf(const std::vector<V>& rows) {
  const int64_t tokens = static_cast<int64_t>(rows.size());
  const int64_t bins = static_cast<int64_t>(rows.front().size());
  auto array = coreml::MLMultiArray::make({1, tokens, bins}, coreml::DataType::Float32);
  for (int64_t i = 0; i < tokens; ++i) {
    for (int64_t j = 0; j < bins; ++j) array->setValue({0, i, j}, rows[size_t(i)][size_t(j)]);
  }
  return array;
}

float logit(float p) { return std::log(p / (1 - p)); }

TEST(StyleTTS2GlueOpsTest, RoundDurationsFromSigmoidSums) {
  const float off = -1000.0f;  // sigmoid 0
  // Sums 0.3, 1.49, 1.5, 2.5: halves round away from zero, everything below 2 becomes 1.
  auto logits = logitsOf({{logit(0.3f), off, off, off, off},
                          {0, 0, logit(0.49f), off, off},
                          {0, 0, 0, off, off},
                          {0, 0, 0, 0, 0}});
  EXPECT_EQ(G::roundDurations(*logits), (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ(G::roundDurations(*logitsOf({V(50, 0.0f)})), (std::vector<int>{25}));
}

TEST(StyleTTS2GlueOpsTest, RoundDurationsReadsThroughStrides) {
  // [1, 2, 3] stored bin-major: element (0, i, j) at i + 2 * j.
  auto logits = coreml::MLMultiArray::make({1, 2, 3}, coreml::DataType::Float32, {6, 1, 2});
  const std::vector<V> rows = {{0, 0, 0}, {0, -1000, -1000}};  // sums 1.5 and 0.5
  for (int64_t i = 0; i < 2; ++i) {
    for (int64_t j = 0; j < 3; ++j) logits->setValue({0, i, j}, rows[size_t(i)][size_t(j)]);
  }
  EXPECT_EQ(G::roundDurations(*logits), (std::vector<int>{2, 1}));
}

TEST(StyleTTS2GlueOpsTest, RoundDurationsRefusesBrokenLogits) {
  auto flat = coreml::MLMultiArray::make({1, 12}, coreml::DataType::Float32);
  try {
    G::roundDurations(*flat);
    FAIL() << "accepted [1, 12]";
  } catch (const StyleTTS2Error& e) {
    EXPECT_EQ(e.errorCase(), StyleTTS2Error::Case::invalidTensorShape);
    EXPECT_EQ(e.description(),
              "StyleTTS2 duration_logits tensor shape mismatch: expected [1, T, C], got [1, 12]");
  }
  auto nan = logitsOf({{0, std::numeric_limits<float>::quiet_NaN()}});
  try {
    G::roundDurations(*nan);
    FAIL() << "accepted a NaN sum";
  } catch (const StyleTTS2Error& e) {
    EXPECT_EQ(e.errorCase(), StyleTTS2Error::Case::invalidTensorShape);
    EXPECT_EQ(e.text(), "duration_logits");
  }
}

TEST(StyleTTS2GlueOpsTest, AlignmentExpandsTokensToFrames) {
  const auto alignment = G::buildAlignmentMatrix({2, 1, 3});
  EXPECT_EQ(alignment.totalFrames, 6);
  EXPECT_EQ(alignment.matrix, (V{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1}));

  const auto two = G::buildAlignmentMatrix({2, 1});
  EXPECT_EQ(G::matmulAligned({7, 9}, 1, 2, two.matrix, two.totalFrames), (V{7, 7, 9}));
  // Two channels, token-major input transposed first, as the synthesizer does with d.
  const V tokenMajor = {1, 10, 2, 20};  // [2 tokens, 2 channels]
  const V channelMajor = G::transposeLast2D(tokenMajor, 2, 2);
  EXPECT_EQ(channelMajor, (V{1, 2, 10, 20}));
  EXPECT_EQ(G::matmulAligned(channelMajor, 2, 2, two.matrix, 3), (V{1, 1, 2, 10, 10, 20}));
  EXPECT_EQ(G::transposeLast2D({1, 2, 3, 4, 5, 6}, 2, 3), (V{1, 4, 2, 5, 3, 6}));
}

TEST(StyleTTS2GlueOpsTest, HifiganShiftDelaysEachRowByOneFrame) {
  EXPECT_EQ(G::hifiganShift({1, 2, 3, 4, 5, 6}, 2, 3), (V{1, 1, 2, 4, 4, 5}));
  EXPECT_EQ(G::hifiganShift({1, 4}, 2, 1), (V{1, 4}));
  EXPECT_TRUE(G::hifiganShift({}, 0, 0).empty());
}

TEST(StyleTTS2GlueOpsTest, BlendStyle) {
  V sampled(256), reference(256);
  for (int i = 0; i < 256; ++i) {
    sampled[size_t(i)] = 10.0f + i;
    reference[size_t(i)] = -1.0f - i;
  }
  auto halves = [](const V& v) { return std::pair{V(v.begin(), v.begin() + 128), V(v.begin() + 128, v.end())}; };
  const auto [refFirst, refSecond] = halves(reference);
  const auto [sampledFirst, sampledSecond] = halves(sampled);

  auto none = G::blendStyle(sampled, reference, 0, 0);
  EXPECT_EQ(none.ref128, refFirst);
  EXPECT_EQ(none.s128, refSecond);
  auto all = G::blendStyle(sampled, reference, 1, 1);
  EXPECT_EQ(all.ref128, sampledFirst);
  EXPECT_EQ(all.s128, sampledSecond);
  auto defaults = G::blendStyle(sampled, reference, 0.3f, 0.7f);
  EXPECT_FLOAT_EQ(defaults.ref128[5], 0.3f * sampled[5] + 0.7f * reference[5]);
  EXPECT_FLOAT_EQ(defaults.s128[5], 0.7f * sampled[133] + 0.3f * reference[133]);
}

TEST(StyleTTS2GlueOpsTest, SizePreconditionsAreChecked) {
  auto expectShapeError = [](auto&& call, const char* name) {
    try {
      call();
      ADD_FAILURE() << name << " accepted a wrong size";
    } catch (const StyleTTS2Error& e) {
      EXPECT_EQ(e.errorCase(), StyleTTS2Error::Case::invalidTensorShape) << name;
      EXPECT_EQ(e.text(), name);
    }
  };
  expectShapeError([] { G::matmulAligned({1, 2, 3}, 1, 2, {1, 1}, 1); }, "matmulAligned");
  expectShapeError([] { G::matmulAligned({1, 2}, 1, 2, {1, 1, 1}, 2); }, "matmulAligned");
  expectShapeError([] { G::transposeLast2D({1, 2, 3}, 2, 2); }, "transposeLast2D");
  expectShapeError([] { G::hifiganShift({1, 2, 3}, 2, 2); }, "hifiganShift");
  expectShapeError([] { G::hifiganShift({}, 2, 0); }, "hifiganShift");
  expectShapeError([] { G::blendStyle(V(255), V(256), 0.3f, 0.7f); }, "blendStyle");
  expectShapeError([] { G::buildAlignmentMatrix({1, -2}); }, "buildAlignmentMatrix");
}

}  // namespace styletts2_glue_ops_test
}  // namespace
}  // namespace sonveil
