#pragma once

// The steps of OfflineReconstruction's segment building, for their tests; not part of the
// engine's interface.

#include <vector>

#include "sonveil/diarization/offline/offline_reconstruction.h"

namespace sonveil {

struct OfflineReconstructionSteps {
  static std::vector<TimedSpeakerSegment> mergeSegments(const OfflineReconstruction& reconstruction,
                                                        const std::vector<TimedSpeakerSegment>& segments,
                                                        double gapThreshold) {
    return reconstruction.mergeSegments(segments, gapThreshold);
  }
  static std::vector<TimedSpeakerSegment> excludeOverlaps(const OfflineReconstruction& reconstruction,
                                                          const std::vector<TimedSpeakerSegment>& segments) {
    return reconstruction.excludeOverlaps(segments);
  }
};

}  // namespace sonveil
