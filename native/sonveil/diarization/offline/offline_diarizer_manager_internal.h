#pragma once

// The steps of OfflineDiarizerManager's clustering chain, for their tests; not part of the
// engine's interface.

#include "sonveil/diarization/offline/offline_diarizer_manager.h"

namespace sonveil {

struct OfflineDiarizerManagerSteps {
  static constexpr auto& selectTrainingEmbeddings = OfflineDiarizerManager::selectTrainingEmbeddings;
  static constexpr auto& computeCentroids = OfflineDiarizerManager::computeCentroids;
  static constexpr auto& assignEmbeddings = OfflineDiarizerManager::assignEmbeddings;
  static constexpr auto& buildChunkAssignments = OfflineDiarizerManager::buildChunkAssignments;
};

}  // namespace sonveil
