#pragma once

#include <cstdint>
#include <limits>

#include "sonveil/asr/common/asr_constants.h"

// Small helpers shared by the sources of this directory; not part of its interface.
namespace sonveil::parakeet_detail {

// One encoder frame, in samples and in seconds.
inline constexpr int64_t kFrame = ASRConstants::samplesPerEncoderFrame;
inline constexpr double kFrameSeconds = ASRConstants::secondsPerEncoderFrame;

// Rounds a sample count down to whole encoder frames.
inline int64_t frameFloor(int64_t samples) { return samples / kFrame * kFrame; }

inline bool fitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace sonveil::parakeet_detail
