#include "sonveil/asr/streaming/unified_window_planning.h"

#include <algorithm>

namespace sonveil {

int64_t UnifiedBatchLayout::windowSamples() const {
  return config.frameSamples * (15 * config.sampleRate / config.frameSamples);
}

int64_t UnifiedBatchLayout::overlapSamples() const {
  const int64_t overlap = std::min(windowSamples() / 2, 2 * config.sampleRate);
  return config.frameSamples * (overlap / config.frameSamples);
}

std::vector<int64_t> UnifiedBatchLayout::chunkStarts(int64_t totalSamples) const {
  if (totalSamples <= 0) return {};
  std::vector<int64_t> starts{0};
  const int64_t stride = strideSamples();
  if (stride <= 0 || stride >= totalSamples) return starts;
  const int64_t overlap = overlapSamples();
  // A further window only when it reaches beyond the previous one's end.
  for (int64_t start = stride; start + overlap < totalSamples; start += stride) starts.push_back(start);
  return starts;
}

std::optional<UnifiedStreamingWindower::WindowPlan> UnifiedStreamingWindower::nextWindow(int64_t totalSamples,
                                                                                        bool isFinal) {
  if (finalFlushEmitted) return std::nullopt;
  const int64_t required =
      consumedSamples == 0 ? config.chunkSamples() + config.rightSamples() : consumedSamples + config.chunkSamples();
  int64_t end = required;
  bool final = false;
  if (required > totalSamples) {
    if (!isFinal) return std::nullopt;
    // The last window: new audio, or none at all, but frames the previous window held back.
    if (totalSamples <= 0 || consumedSamples > totalSamples) return std::nullopt;
    end = totalSamples;
    final = true;
  } else {
    final = isFinal && required == totalSamples;
  }
  if (final) finalFlushEmitted = true;

  const int64_t frame = config.frameSamples;
  const int64_t earliest = std::max<int64_t>(0, end - config.windowSamples());
  WindowPlan plan;
  plan.bufferStart = (earliest + frame - 1) / frame * frame;
  plan.bufferEnd = end;
  plan.bufferStartFrame = plan.bufferStart / frame;
  plan.holdbackFrames = final ? 0 : config.rightFrames;
  consumedSamples = end;
  return plan;
}

}  // namespace sonveil
