#include "sonveil/tts/luxtts/luxtts_solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "sonveil/tts/luxtts/luxtts_constants.h"
#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil {
namespace {
namespace luxtts_solver_test {

TEST(LuxTtsSolver, DurationRuleRoundsUp) {
  EXPECT_EQ(LuxTtsSolver::featuresLength(120, 30, 40, 1.0), 280);
  EXPECT_EQ(LuxTtsSolver::featuresLength(120, 30, 40, 2.0), 200);
  EXPECT_EQ(LuxTtsSolver::featuresLength(120, 31, 40, 1.0), 275);  // 154.8 frames -> 155
  // Beyond every integer: saturated rather than wrapped to a negative length.
  EXPECT_GT(LuxTtsSolver::featuresLength(120, 30, 40, 1e-300), 1024);
  EXPECT_GT(LuxTtsSolver::featuresLength(120, 30, 40, 5e-324), 1024);
}

TEST(LuxTtsSolver, TimeGridAndAnchoredUpdate) {
  const std::vector<double> grid = LuxTtsSolver::timeSteps(4, 0.5);
  const std::vector<double> expected = {0, 1.0 / 7, 1.0 / 3, 0.6, 1};
  ASSERT_EQ(grid.size(), expected.size());
  for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(grid[i], expected[i], 1e-15) << i;

  const auto mid = LuxTtsSolver::anchorEulerUpdate({1.0, -2.0}, {0.5, 4.0}, 0.25, 0.5, false);
  EXPECT_NEAR(mid[0], 1.0 + 0.25 * 0.5, 1e-15);
  EXPECT_NEAR(mid[1], -2.0 + 0.25 * 4.0, 1e-15);
  const auto last = LuxTtsSolver::anchorEulerUpdate({1.0}, {0.5}, 0.6, 1.0, true);
  EXPECT_DOUBLE_EQ(last[0], 1.0 + 0.4 * 0.5);
}

TEST(LuxTtsSolver, FrameToTokenMap) {
  EXPECT_EQ(LuxTtsSolver::tokensIndex(3, 10), (std::vector<int64_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}));
  try {
    LuxTtsSolver::tokensIndex(3, 2);
    FAIL() << "no error";
  } catch (const LuxTtsError& e) {
    EXPECT_EQ(e.errorCase(), LuxTtsError::Case::degenerateDuration);
    EXPECT_EQ(e.fullForm(), "degenerateDuration(featuresLength: 2, tokensCount: 3)");
  }
  EXPECT_THROW(LuxTtsSolver::tokensIndex(0, 10), LuxTtsError);
}

TEST(LuxTtsConstants, DerivedValues) {
  EXPECT_EQ(LuxTtsConstants::maxPromptSamples, 120000);
  EXPECT_EQ(LuxTtsConstants::vocoderBuckets(), (std::vector<int64_t>{282, 555}));
  EXPECT_FLOAT_EQ(LuxTtsConstants::logMelFloorLog, std::log(1e-7f));
  EXPECT_FLOAT_EQ(LuxTtsConstants::pauseFloorPowerRatio, std::pow(10.0f, LuxTtsConstants::pauseFloorDb / 10));
  EXPECT_EQ(LuxTtsConstants::crossfadeSamples,
            static_cast<int64_t>(LuxTtsConstants::continuationCrossfadeSeconds * LuxTtsConstants::outputSampleRate));
}

}  // namespace luxtts_solver_test
}  // namespace
}  // namespace sonveil
