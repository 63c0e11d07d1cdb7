#include "sonveil/diarization/offline/vbx_clustering.h"

#include <gtest/gtest.h>

#include <random>

#include "sonveil/diarization/offline/kmeans_clustering.h"
#include "sonveil/diarization/offline/speaker_count_constraints.h"

namespace sonveil {
namespace {
namespace vbx_clustering_test {

// Rows of `dim` values around one of `centers` (one group per centre, `perGroup` rows each).
std::vector<std::vector<double>> gaussianGroups(const std::vector<std::vector<double>>& centers,
                                                int perGroup, double spread, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> gauss(0.0, spread);
  std::vector<std::vector<double>> rows;
  for (const auto& center : centers) {
    for (int i = 0; i < perGroup; ++i) {
      std::vector<double> row = center;
      for (double& v : row) v += gauss(rng);
      rows.push_back(row);
    }
  }
  return rows;
}

std::vector<double> axis(std::size_t dim, std::size_t at, double value) {
  std::vector<double> v(dim, 0.0);
  v[at] = value;
  return v;
}

TEST(SeededRNG, KnownSequenceAndShuffles) {
  KMeansClustering::SeededRNG rng(0);
  EXPECT_EQ(rng.next(), 0x14057B7EF767814FULL);
  EXPECT_EQ(rng.next(), 0x1A08EE1184BA6D32ULL);

  std::vector<int> five = {0, 1, 2, 3, 4};
  KMeansClustering::SeededRNG(0).shuffle(five);
  EXPECT_EQ(five, (std::vector<int>{0, 1, 3, 2, 4}));
  std::vector<int> eight = {0, 1, 2, 3, 4, 5, 6, 7};
  KMeansClustering::SeededRNG(0).shuffle(eight);
  EXPECT_EQ(eight, (std::vector<int>{0, 1, 5, 2, 3, 6, 4, 7}));

  KMeansClustering::SeededRNG untouched(std::nullopt);
  std::vector<int> one = {9};
  untouched.shuffle(one);
  EXPECT_EQ(untouched.state, 0u);
}

TEST(KMeansClustering, TrivialCasesAndDeterminism) {
  const std::vector<std::vector<double>> rows = {{3, 0}, {0, 2}, {1, 1}};
  auto [own, centroids] = KMeansClustering::clusterWithCentroids(rows, 3, 100, 0);
  EXPECT_EQ(own, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(centroids, rows);  // unnormalised
  EXPECT_EQ(KMeansClustering::clusterWithCentroids(rows, 0, 100, 0).first, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(KMeansClustering::clusterWithCentroids({}, 2, 100, 0).first.empty());

  const auto groups = gaussianGroups({axis(6, 0, 1), axis(6, 1, 1), axis(6, 2, 1)}, 10, 0.05, 3);
  const auto first = KMeansClustering::clusterWithCentroidsNInit(groups, 3, 100, 10, 0);
  const auto second = KMeansClustering::clusterWithCentroidsNInit(groups, 3, 100, 10, 0);
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
  for (int g = 0; g < 3; ++g) {
    for (int i = 1; i < 10; ++i) EXPECT_EQ(first.first[g * 10 + i], first.first[g * 10]);
  }
  EXPECT_NE(first.first[0], first.first[10]);
  EXPECT_NE(first.first[10], first.first[20]);
  EXPECT_NE(first.first[0], first.first[20]);
}

TEST(SpeakerCountConstraints, Resolve) {
  struct Case {
    int n;
    std::optional<int> num, min, max;
    std::optional<int> expectedNum;
    int expectedMin, expectedMax;
  };
  const std::vector<Case> cases = {
      {5, std::nullopt, 4, 2, 2, 2, 2},
      {0, std::nullopt, std::nullopt, std::nullopt, 1, 1, 1},
      {10, 3, 1, 8, 3, 3, 3},
      {10, std::nullopt, 2, 4, std::nullopt, 2, 4},
      {10, std::nullopt, std::nullopt, 20, std::nullopt, 1, 10},
  };
  for (const Case& c : cases) {
    const auto r = SpeakerCountConstraints::resolve(c.n, c.num, c.min, c.max);
    EXPECT_EQ(r.numSpeakers, c.expectedNum);
    EXPECT_EQ(r.minSpeakers, c.expectedMin);
    EXPECT_EQ(r.maxSpeakers, c.expectedMax);
  }
}

TEST(VBxClustering, KeepsSeparatedGroupsApart) {
  const std::size_t dim = 16;
  // VBx assumes unit within-speaker variance; the groups lie 10 apart.
  const auto rows = gaussianGroups({axis(dim, 0, 10.0), axis(dim, 1, 10.0)}, 12, 1.0, 11);
  std::vector<int> labels(24, 0);
  for (int i = 12; i < 24; ++i) labels[static_cast<std::size_t>(i)] = 1;
  VBxClustering vbx(VBxParameters{}, std::vector<double>(dim, 2.0));
  const VBxOutput out = vbx.refine(rows, labels);
  EXPECT_EQ(out.numClusters, 2);
  ASSERT_EQ(out.hardClusters.size(), 1u);
  EXPECT_EQ(out.hardClusters[0], labels);
  ASSERT_EQ(out.pi.size(), 2u);
  EXPECT_NEAR(out.pi[0] + out.pi[1], 1.0, 1e-12);
  EXPECT_NEAR(out.pi[0], 0.5, 1e-2);
  EXPECT_FALSE(out.elbos.empty());
  EXPECT_EQ(out.assignedClusterCount(), 2);
}

TEST(VBxClustering, WarmStartEdgeCases) {
  const std::size_t dim = 4;
  const auto rows = gaussianGroups({axis(dim, 0, 10.0), axis(dim, 1, 10.0)}, 8, 1.0, 5);
  std::vector<int> halves(16, 0), withFive(16, 0);
  for (std::size_t i = 8; i < 16; ++i) {
    halves[i] = 1;
    withFive[i] = 5;
  }
  VBxClustering vbx(VBxParameters{}, std::vector<double>(dim, 1.0));

  const VBxOutput single = vbx.refine(rows, std::vector<int>(16, 0));
  EXPECT_EQ(single.numClusters, 1);
  EXPECT_EQ(single.pi, (std::vector<double>{1.0}));
  EXPECT_EQ(single.hardClusters[0], std::vector<int>(16, 0));
  EXPECT_EQ(single.elbos.size(), 2u);  // the bound does not move after the first iteration

  // Label 5 with only two distinct labels is clamped to speaker 1.
  const VBxOutput clamped = vbx.refine(rows, withFive);
  EXPECT_EQ(clamped.numClusters, 2);
  EXPECT_EQ(clamped.hardClusters[0], halves);

  // A psi of the wrong length falls back to ones: same result as identity psi.
  const VBxOutput mismatched = VBxClustering(VBxParameters{}, std::vector<double>(2, 9.0))
                                   .refine(rows, halves);
  EXPECT_EQ(mismatched.gamma, vbx.refine(rows, halves).gamma);

  const VBxOutput noLabels = vbx.refine(rows, {});
  EXPECT_EQ(noLabels.numClusters, 1);

  const VBxOutput empty = vbx.refine({}, {});
  EXPECT_TRUE(empty.hardClusters.empty());
  EXPECT_EQ(empty.numClusters, 0);
  EXPECT_TRUE(vbx.refine({{}, {}}, {0, 1}).gamma.empty());
}

TEST(VBxClustering, CountsAndConstraints) {
  VBxOutput out;
  out.gamma = {{0.9, 0.1, 0.0}, {0.2, 0.8, 0.0}};
  out.pi = {0.5, 0.4999, 0.0001};
  out.numClusters = 3;
  EXPECT_EQ(out.activeClusterCount(), 3);
  EXPECT_EQ(out.assignedClusterCount(), 2);

  EXPECT_FALSE(VBxClustering::applyConstraints(out, {}, std::nullopt).wasAdjusted);

  // One speaker found while at least two are wanted: k-means into two.
  const auto rows = gaussianGroups({axis(4, 0, 1.0), axis(4, 1, 1.0)}, 5, 0.05, 9);
  VBxOutput one;
  one.gamma.assign(10, {1.0});
  one.pi = {1.0};
  one.numClusters = 1;
  one.hardClusters = {std::vector<int>(10, 0)};
  SpeakerCountConstraints bounds;
  bounds.minSpeakers = 2;
  bounds.maxSpeakers = 4;
  const VBxOutput adjusted = VBxClustering::applyConstraints(one, rows, bounds);
  EXPECT_TRUE(adjusted.wasAdjusted);
  EXPECT_EQ(adjusted.originalClusterCount, 1);
  EXPECT_EQ(adjusted.numClusters, 2);
  EXPECT_EQ(adjusted.centroids.size(), 2u);
  EXPECT_NE(adjusted.hardClusters[0][0], adjusted.hardClusters[0][5]);

  // Rows all on 3 speakers within [2, 4] but 5 active weights: the active count 5 is used.
  VBxOutput many;
  many.gamma.assign(10, {0.6, 0.1, 0.1, 0.1, 0.1});
  many.gamma[1] = {0.1, 0.6, 0.1, 0.1, 0.1};
  many.gamma[2] = {0.1, 0.1, 0.6, 0.1, 0.1};
  many.pi = {0.2, 0.2, 0.2, 0.2, 0.2};
  many.numClusters = 5;
  const VBxOutput reduced = VBxClustering::applyConstraints(many, rows, bounds);
  EXPECT_TRUE(reduced.wasAdjusted);
  EXPECT_EQ(reduced.originalClusterCount, 5);
  EXPECT_EQ(reduced.numClusters, 4);
}

}  // namespace vbx_clustering_test
}  // namespace
}  // namespace sonveil
