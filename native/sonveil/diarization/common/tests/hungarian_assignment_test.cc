#include "sonveil/diarization/common/hungarian_assignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace sonveil {
namespace {
namespace hungarian_assignment_test {

std::int64_t bruteForceMinimum(const std::vector<std::int64_t>& cost, int n) {
  std::vector<int> perm(static_cast<std::size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  do {
    std::int64_t total = 0;
    for (int r = 0; r < n; ++r) total += cost[static_cast<std::size_t>(r * n + perm[r])];
    best = std::min(best, total);
  } while (std::next_permutation(perm.begin(), perm.end()));
  return best;
}

TEST(HungarianAssignment, SolveMatchesBruteForceOnRandomMatrices) {
  std::mt19937 rng(1234);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + trial % 7;
    std::uniform_int_distribution<std::int64_t> value(-50, 50);
    std::vector<std::int64_t> cost(static_cast<std::size_t>(n * n));
    for (auto& c : cost) c = value(rng);
    const std::vector<int> a = HungarianAssignment::solve(cost, n);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(n));
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i) << "not a permutation";
    std::int64_t total = 0;
    for (int r = 0; r < n; ++r) total += cost[static_cast<std::size_t>(r * n + a[static_cast<std::size_t>(r)])];
    EXPECT_EQ(total, bruteForceMinimum(cost, n)) << "trial " << trial;
  }
}

TEST(HungarianAssignment, SolveKnownMatrixAndEmpty) {
  EXPECT_EQ(HungarianAssignment::solve({4, 1, 3, 2, 0, 5, 3, 2, 2}, 3), (std::vector<int>{1, 0, 2}));
  EXPECT_TRUE(HungarianAssignment::solve({}, 0).empty());
}

TEST(HungarianAssignment, MaxScoreCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::vector<double>> scores;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"both prefer centroid 0", {{0.9, 0.1}, {0.8, 0.7}}, {0, 1}},
      {"no rows", {}, {}},
      {"zero width", {{}, {}}, {-1, -1}},
      {"all equal: lowest column row by row", {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {0, 1}},
      {"NaN chosen only when nothing else is left", {{nan, 0.2}, {0.9, 0.1}}, {1, 0}},
      {"more rows than columns", {{0.9, 0.1}, {0.8, 0.7}, {0.1, 0.2}}, {0, 1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HungarianAssignment::maxScoreAssignment(c.scores), c.expected);
  }
}

TEST(ConstrainedClusterAssignment, OneToOneWithinChunkOnly) {
  // Chunk 3 holds three embeddings but there are two centroids: one is left without.
  const std::vector<std::vector<double>> scores = {
      {0.9, 0.1}, {0.8, 0.7}, {0.95, 0.2}, {0.6, 0.1}, {0.1, 0.3}, {0.2, 0.9}};
  const std::vector<int> chunks = {5, 5, 7, 3, 3, 3};
  EXPECT_EQ(ConstrainedClusterAssignment::assign(scores, chunks),
            (std::vector<int>{0, 1, 0, 0, -2, 1}));
}

}  // namespace hungarian_assignment_test
}  // namespace
}  // namespace sonveil
