#pragma once

// The steps of SortformerStateUpdater's update, for their tests; not part of the engine's interface.

#include <cstdint>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/sortformer_state_updater.h"

namespace sonveil {

struct SortformerStateUpdaterSteps {
  static void compressSpkcache(const SortformerStateUpdater& updater, SortformerStreamingState& state) {
    updater.compressSpkcache(state);
  }
  static std::vector<float> getLogPredScores(const SortformerStateUpdater& updater, std::span<const float> preds,
                                             std::int64_t frameCount) {
    return updater.getLogPredScores(preds, frameCount);
  }
};

}  // namespace sonveil
