#include "sonveil/diarization/offline/ahc_clustering.h"

#include <cblas.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "platform/base/number_format.h"
#include "sonveil/diarization/offline/fastcluster.h"

namespace sonveil {

std::vector<int> AHCClustering::cluster(const std::vector<std::vector<double>>& embeddingFeatures,
                                        double threshold) const {
  const std::size_t n = embeddingFeatures.size();
  if (n == 0) return {};
  const std::size_t d = embeddingFeatures.front().size();
  if (d == 0) return std::vector<int>(n, 0);
  if (n == 1) return {0};

  const std::vector<double> points = normalizeFeatures(embeddingFeatures, d);
  std::vector<double> linkage(4 * (n - 1), 0.0);
  const int32_t status =
      fastcluster_compute_centroid_linkage(points.data(), n, d, linkage.data(), linkage.size());
  if (status != 0) {
    logger.error("fastcluster failed with status " +
                 std::to_string(static_cast<uint32_t>(status)));
    std::vector<int> own(n);
    for (std::size_t i = 0; i < n; ++i) own[i] = static_cast<int>(i);
    return own;
  }
  const double t = clampDistanceThreshold(threshold);
  return remapClusterIds(assignmentsFromDendrogram(linkage, n, t));
}

std::vector<double> AHCClustering::normalizeFeatures(const std::vector<std::vector<double>>& rows,
                                                     std::size_t dimension) {
  std::vector<double> out(rows.size() * dimension, 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<double>& row = rows[i];
    // Rows of another length would be a caller bug; copy what fits.
    const std::size_t len = std::min(row.size(), dimension);
    double* dst = out.data() + i * dimension;
    const double dot = cblas_ddot(static_cast<int>(len), row.data(), 1, row.data(), 1);
    const double scale = dot > 0 ? 1.0 / std::sqrt(dot) : 0.0;
    for (std::size_t k = 0; k < len; ++k) dst[k] = row[k] * scale;
  }
  return out;
}

double AHCClustering::clampDistanceThreshold(double x) const {
  if (std::isnan(x)) {
    logger.warning("Clustering threshold is NaN; disabling AHC merging");
    return 0.0;
  }
  if (x < 0.0 || x > 2.0) {
    logger.warning("Clustering threshold " + platform::formatShortest(x) +
                   " outside [0, 2]; clamping");
  }
  return std::min(std::max(x, 0.0), 2.0);
}

std::vector<int> AHCClustering::assignmentsFromDendrogram(const std::vector<double>& linkage,
                                                          std::size_t n, double t) {
  if (n < 1) return {};
  if (n == 1) return {0};
  const std::size_t nodes = 2 * n - 1;
  std::vector<std::size_t> left(nodes, 0), right(nodes, 0);
  std::vector<double> height(nodes, 0.0);
  for (std::size_t k = 0; k + 1 < n && 4 * k + 2 < linkage.size(); ++k) {
    left[n + k] = static_cast<std::size_t>(linkage[4 * k]);
    right[n + k] = static_cast<std::size_t>(linkage[4 * k + 1]);
    height[n + k] = linkage[4 * k + 2];
  }

  std::vector<int> labels(n, -1);
  int counter = 0;
  auto labelSubtree = [&](std::size_t root, int label) {
    std::vector<std::size_t> stack{root};
    while (!stack.empty()) {
      const std::size_t node = stack.back();
      stack.pop_back();
      if (node < n) {
        labels[node] = label;
      } else if (node < nodes) {
        stack.push_back(left[node]);
        stack.push_back(right[node]);
      }
    }
  };

  std::vector<std::size_t> stack{nodes - 1};
  while (!stack.empty()) {
    const std::size_t node = stack.back();
    stack.pop_back();
    if (node < n) {
      labels[node] = counter++;
    } else if (node >= nodes) {
      continue;  // malformed id
    } else if (height[node] <= t) {
      labelSubtree(node, counter++);
    } else {
      stack.push_back(left[node]);
      stack.push_back(right[node]);
    }
  }
  for (int& label : labels) {
    if (label < 0) label = counter++;
  }
  return labels;
}

std::vector<int> AHCClustering::remapClusterIds(const std::vector<int>& labels) {
  std::unordered_map<int, int> mapping;
  std::vector<int> out;
  out.reserve(labels.size());
  for (int label : labels) {
    auto [it, inserted] = mapping.try_emplace(label, static_cast<int>(mapping.size()));
    out.push_back(it->second);
  }
  return out;
}

}  // namespace sonveil
