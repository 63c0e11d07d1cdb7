#pragma once

// The steps of AHCClustering, for their tests and benchmark; not part of the engine's interface.

#include "sonveil/diarization/offline/ahc_clustering.h"

namespace sonveil {

struct AHCClusteringSteps {
  static constexpr auto& normalizeFeatures = AHCClustering::normalizeFeatures;
  static constexpr auto& assignmentsFromDendrogram = AHCClustering::assignmentsFromDendrogram;
  static constexpr auto& remapClusterIds = AHCClustering::remapClusterIds;
};

}  // namespace sonveil
