#pragma once

// The steps of Nemotron3StateUpdater's compression, for their tests; not part of the engine's
// interface.

#include <cstdint>
#include <span>
#include <vector>

#include "sonveil/diarization/e2e/nemotron3_state_updater.h"

namespace sonveil {

struct Nemotron3StateUpdaterSteps {
  static void compressSpkcache(const Nemotron3StateUpdater& updater, std::span<const float> embs,
                               std::span<const float> preds, std::int64_t frameCount, std::vector<float>& cache,
                               std::vector<float>& cachePreds) {
    updater.compressSpkcache(embs, preds, frameCount, cache, cachePreds);
  }
};

}  // namespace sonveil
