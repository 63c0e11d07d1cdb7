#include "sonveil/diarization/offline/ahc_clustering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "sonveil/diarization/offline/ahc_clustering_internal.h"
#include "sonveil/diarization/offline/fastcluster.h"

namespace sonveil {
namespace {
namespace ahc_clustering_test {

struct NaiveMerge {
  std::size_t a, b;
  double height;
  double size;
};

// Primitive centroid linkage: merge the globally closest pair of active clusters each step.
std::vector<NaiveMerge> naiveCentroidLinkage(const std::vector<double>& points, std::size_t n,
                                             std::size_t d) {
  std::map<std::size_t, std::pair<std::vector<double>, double>> active;
  for (std::size_t i = 0; i < n; ++i) {
    active[i] = {std::vector<double>(points.begin() + i * d, points.begin() + (i + 1) * d), 1.0};
  }
  auto sqdist = [&](const std::vector<double>& x, const std::vector<double>& y) {
    double acc = 0.0;
    for (std::size_t k = 0; k < d; ++k) acc = std::fma(x[k] - y[k], x[k] - y[k], acc);
    return acc;
  };
  std::vector<NaiveMerge> merges;
  for (std::size_t step = 0; step + 1 < n; ++step) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t ba = 0, bb = 0;
    for (auto i = active.begin(); i != active.end(); ++i) {
      for (auto j = std::next(i); j != active.end(); ++j) {
        const double dist = sqdist(i->second.first, j->second.first);
        if (dist < best) {
          best = dist;
          ba = i->first;
          bb = j->first;
        }
      }
    }
    const auto& [c1, s1] = active[bb];
    const auto& [c2, s2] = active[ba];
    std::vector<double> merged(d);
    for (std::size_t k = 0; k < d; ++k) merged[k] = std::fma(c1[k], s1, c2[k] * s2) / (s1 + s2);
    const double size = s1 + s2;
    active.erase(ba);
    active.erase(bb);
    active[n + step] = {merged, size};
    merges.push_back({ba, bb, std::sqrt(best), size});
  }
  return merges;
}

TEST(CentroidLinkageKernel, MatchesPrimitiveAlgorithmOnRandomData) {
  std::mt19937_64 rng(42);
  std::normal_distribution<double> gauss;
  for (std::size_t n : {2u, 3u, 7u, 20u, 61u}) {
    for (std::size_t d : {1u, 4u, 16u}) {
      std::vector<double> points(n * d);
      for (double& v : points) v = gauss(rng);
      std::vector<double> out(4 * (n - 1), -1.0);
      ASSERT_EQ(fastcluster_compute_centroid_linkage(points.data(), n, d, out.data(), out.size()),
                0);
      const auto expected = naiveCentroidLinkage(points, n, d);
      for (std::size_t k = 0; k + 1 < n; ++k) {
        SCOPED_TRACE("n=" + std::to_string(n) + " d=" + std::to_string(d) +
                     " merge=" + std::to_string(k));
        EXPECT_EQ(out[4 * k], static_cast<double>(expected[k].a));
        EXPECT_EQ(out[4 * k + 1], static_cast<double>(expected[k].b));
        EXPECT_NEAR(out[4 * k + 2], expected[k].height, 1e-12);
        EXPECT_EQ(out[4 * k + 3], expected[k].size);
      }
    }
  }
}

// Every output bit, hashed (FNV-1a), for clustered inputs of embedding size, uniform ones
// (stale neighbours get rescanned), exact duplicates (ties) and sizes that are no multiple of
// a vector width. The hashes were recorded from the serial kernel; any change of evaluation
// order shows up here.
TEST(CentroidLinkageKernel, OutputBitsAreStable) {
  struct Case {
    std::size_t n, d;
    bool clustered;
    uint64_t hash;
  };
  const Case cases[] = {
      {301, 256, true, 4097052483052021618ull}, {97, 37, false, 7176105257560720279ull},
      {130, 16, true, 12687053279986155143ull}, {40, 3, false, 8293116073760704462ull},
      {9, 1, false, 12831281948820735423ull},
  };
  for (const Case& c : cases) {
    std::mt19937_64 rng(c.n * 1000 + c.d);
    auto uniform = [&](double scale) { return scale * (static_cast<double>(rng() % 2001) / 1000.0 - 1.0); };
    std::vector<double> centres(5 * c.d);
    for (double& v : centres) v = c.clustered ? uniform(1.0) : 0.0;
    std::vector<double> points(c.n * c.d);
    for (std::size_t i = 0; i < c.n; ++i) {
      for (std::size_t k = 0; k < c.d; ++k)
        points[i * c.d + k] = centres[(i % 5) * c.d + k] + uniform(c.clustered ? 0.125 : 1.0);
      if (i % 7 == 3) std::copy_n(&points[(i - 1) * c.d], c.d, &points[i * c.d]);  // duplicate
    }
    std::vector<double> out(4 * (c.n - 1));
    ASSERT_EQ(fastcluster_compute_centroid_linkage(points.data(), c.n, c.d, out.data(), out.size()), 0);
    uint64_t hash = 1469598103934665603ull;
    for (double v : out) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      for (int b = 0; b < 8; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
    EXPECT_EQ(hash, c.hash) << "n=" << c.n << " d=" << c.d;
  }
}

TEST(CentroidLinkageKernel, StatusCodes) {
  double points[6] = {0, 1, 2, 3, 4, 5};
  double out[8] = {};
  const double sentinel = 99.0;
  EXPECT_EQ(fastcluster_compute_centroid_linkage(nullptr, 3, 2, out, 8), 1);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, 3, 2, nullptr, 8), 1);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, 0, 0, out, 0), 0);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, 3, 0, out, 8), 1);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, uint64_t{1} << 31, 1, out, 8), 2);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, 2, uint64_t{1} << 31, out, 8), 2);
  std::fill(std::begin(out), std::end(out), sentinel);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, 3, 2, out, 7), 3);
  EXPECT_EQ(out[0], sentinel);
  EXPECT_EQ(fastcluster_compute_centroid_linkage(points, 1, 2, out, 0), 0);
  EXPECT_EQ(out[0], sentinel);
  double withNan[6] = {0, 1, std::nan(""), 3, 4, 5};
  EXPECT_EQ(fastcluster_compute_centroid_linkage(withNan, 3, 2, out, 8), 5);
  EXPECT_EQ(out[0], sentinel);
}

TEST(CentroidLinkageKernel, EquidistantTiesGoToLowestIds) {
  // Three unit axes: every squared distance is exactly 2.
  double points[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double out[8] = {};
  ASSERT_EQ(fastcluster_compute_centroid_linkage(points, 3, 3, out, 8), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 1.0);
  EXPECT_DOUBLE_EQ(out[2], std::sqrt(2.0));
  EXPECT_EQ(out[3], 2.0);
  EXPECT_EQ(out[4], 2.0);
  EXPECT_EQ(out[5], 3.0);
  EXPECT_DOUBLE_EQ(out[6], std::sqrt(1.5));
  EXPECT_EQ(out[7], 3.0);
}

TEST(AHCClustering, Cases) {
  AHCClustering ahc;
  struct Case {
    const char* name;
    std::vector<std::vector<double>> rows;
    double threshold;
    std::vector<int> expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"two identical and one far", {{1, 0}, {1, 0}, {0, 1}}, 0.6, {0, 0, 1}},
      {"no rows", {}, 0.6, {}},
      {"one row", {{3, 4}}, 0.6, {0}},
      {"zero dimension", {{}, {}, {}}, 0.6, {0, 0, 0}},
      {"NaN threshold cuts at zero", {{1, 0}, {0.9, 0.1}, {0, 1}}, nan, {0, 1, 2}},
      {"identical rows merge at zero", {{1, 0}, {2, 0}, {0, 1}}, nan, {0, 0, 1}},
      {"threshold above two clamps", {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, 3.0, {0, 0, 0, 0}},
      {"NaN row: one cluster per row", {{1, 0}, {nan, 0}, {1, 0}}, 0.6, {0, 1, 2}},
      {"scale does not matter", {{10, 0}, {0, 3}, {0.1, 0.0}, {0, 100}}, 0.5, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ahc.cluster(c.rows, c.threshold), c.expected);
  }
}

TEST(AHCClustering, LabelsNumberedByFirstAppearance) {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> gauss;
  std::vector<std::vector<double>> rows(40, std::vector<double>(8));
  for (auto& row : rows) {
    for (double& v : row) v = gauss(rng);
  }
  for (double t : {0.1, 0.6, 1.0, 1.4}) {
    const auto labels = AHCClustering().cluster(rows, t);
    ASSERT_EQ(labels.size(), rows.size());
    int next = 0;
    for (int label : labels) {
      ASSERT_LE(label, next);
      if (label == next) ++next;
    }
  }
}

TEST(AHCClustering, DendrogramCutTakesHighestNodesBelowThreshold) {
  // Leaves 0..3; node 4 = (0, 1) at 0.2, node 5 = (2, 3) at 0.9, root 6 = (4, 5) at 1.5.
  const std::vector<double> linkage = {0, 1, 0.2, 2, 2, 3, 0.9, 2, 4, 5, 1.5, 4};
  EXPECT_EQ(AHCClusteringSteps::remapClusterIds(AHCClusteringSteps::assignmentsFromDendrogram(linkage, 4, 0.5)),
            (std::vector<int>{0, 0, 1, 2}));
  EXPECT_EQ(AHCClusteringSteps::remapClusterIds(AHCClusteringSteps::assignmentsFromDendrogram(linkage, 4, 1.0)),
            (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(AHCClusteringSteps::remapClusterIds(AHCClusteringSteps::assignmentsFromDendrogram(linkage, 4, 2.0)),
            (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace ahc_clustering_test
}  // namespace
}  // namespace sonveil
