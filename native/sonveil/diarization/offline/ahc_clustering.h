#pragma once

#include <vector>

#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Agglomerative clustering of speaker embeddings: unit-length rows, centroid linkage, cut at
// a Euclidean distance threshold. Never throws; a kernel failure gives one cluster per row.
class AHCClustering {
 public:
  AHCClustering() : logger(AppLogger("OfflineAHC")) {}
  explicit AHCClustering(AppLogger logger) : logger(std::move(logger)) {}

  AppLogger logger;

  // One label per row, numbered 0, 1, 2, ... by first appearance.
  std::vector<int> cluster(const std::vector<std::vector<double>>& embeddingFeatures,
                           double threshold) const;

 private:
  friend struct AHCClusteringSteps;  // the steps' tests and benchmark (ahc_clustering_internal.h)

  static std::vector<double> normalizeFeatures(const std::vector<std::vector<double>>& rows,
                                               std::size_t dimension);
  double clampDistanceThreshold(double threshold) const;
  static std::vector<int> assignmentsFromDendrogram(const std::vector<double>& linkage,
                                                    std::size_t count, double distanceThreshold);
  static std::vector<int> remapClusterIds(const std::vector<int>& labels);
};

}  // namespace sonveil
