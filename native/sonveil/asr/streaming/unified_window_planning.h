#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sonveil/asr/streaming/unified_config.h"

namespace sonveil {

// Windows of the offline Unified engine over a finished recording: 15 s rounded down to whole
// encoder frames, overlapping by 2 s (at most half a window) in whole frames.
struct UnifiedBatchLayout {
  UnifiedConfig config;

  int64_t windowSamples() const;
  int64_t overlapSamples() const;
  int64_t strideSamples() const { return windowSamples() - overlapSamples(); }
  // Start sample of every window; each covers [start, min(start + window, totalSamples)).
  std::vector<int64_t> chunkStarts(int64_t totalSamples) const;
};

// The next window of the streaming Unified engine over a growing sample buffer. Every window
// starts on the global frame grid and ends at the newest sample it needs; an ordinary window
// holds back its right-context frames for the next one to decode.
struct UnifiedStreamingWindower {
  struct WindowPlan {
    int64_t bufferStart = 0;  // stream sample, a multiple of frameSamples
    int64_t bufferEnd = 0;    // exclusive
    int64_t bufferStartFrame = 0;
    int64_t holdbackFrames = 0;  // rightFrames, or 0 for the final window
    bool operator==(const WindowPlan&) const = default;
  };

  UnifiedConfig config;
  int64_t consumedSamples = 0;
  // First global encoder frame not decoded yet; advanced by the engine, never by the windower.
  int64_t decodedFrames = 0;
  bool finalFlushEmitted = false;

  // None when there is not enough audio (state unchanged) or the final window was planned.
  std::optional<WindowPlan> nextWindow(int64_t totalSamples, bool isFinal);
};

}  // namespace sonveil
