#pragma once

#include <cstdint>

#include "sonveil/vad/vad_types.h"

namespace sonveil {

// One decision of live speech detection: given the probability of a chunk of
// `chunkSampleCount` samples (the chunk's own length, not the model's padded 4096) and the
// model state produced for it, advances the caller-held stream state and reports at most
// one speech start or end. `defaultThreshold` is the runner's VadConfig threshold.
// Throws std::out_of_range when the padding or minimum silence (or a position) does not fit
// 64-bit sample counts.
VadStreamResult streamingStateMachine(float probability, std::int64_t chunkSampleCount,
                                      const VadState& modelState, const VadStreamState& state,
                                      const VadSegmentationConfig& config,
                                      float defaultThreshold, bool returnSeconds,
                                      int timeResolution);

// position / 16000 rounded half away from zero to `decimals` places.
double roundedEventTime(std::int64_t samplePosition, int decimals);

}  // namespace sonveil
