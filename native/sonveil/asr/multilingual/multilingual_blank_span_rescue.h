#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/asr/multilingual/multilingual_blank_span_tracker.h"
#include "sonveil/asr/multilingual/multilingual_chunk_pipeline.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The blank-span rescue of one multilingual stream: it follows the audible spans of the decoded
// chunks (MultilingualBlankSpanTracker) and decodes a span again, from fresh model state, when the
// live decoder left it without a letter, mark or number; what the second decode finds is merged
// into the transcript. The stream's state is as before the rescue whether it finds anything or
// fails. Like the pipeline it works on, not serialized itself.
class MultilingualBlankSpanRescue {
 public:
  // Logs through the stream's logger.
  explicit MultilingualBlankSpanRescue(const AppLogger& logger) : logger_(logger) {}

  // Whether the environment has the tracking on (SONVEIL_DISABLE_BLANK_RESCUE,
  // SONVEIL_RESCUE_RMS_THRESHOLD above 0).
  static bool trackingOn();

  // Forgets every span and zeroes the pipeline's two rescue counters; window numbers go on from
  // the transcript's frame base.
  void resetRescueState(MultilingualChunkPipeline& pipeline);
  MultilingualBlankSpanTracker::State state() const { return tracker_.state(); }

  // Decodes one chunk and, when tracking is on, feeds it to the tracker once `commit` has taken
  // it off the buffer (a failing rescue must not have it decoded a second time).
  void runTracked(MultilingualChunkPipeline& pipeline, std::span<const float> samples,
                  std::optional<std::vector<float>> nextChunkSamples, const std::function<void()>& commit,
                  const platform::CancellationToken& cancel);
  bool spanOpen() const { return tracker_.spanOpen(); }
  // Ends the open span and rescues it when it is blank.
  void closeSpanAndMaybeRescue(MultilingualChunkPipeline& pipeline, const platform::CancellationToken& cancel);

 private:
  void updateRescueSpans(MultilingualChunkPipeline& pipeline, std::span<const float> chunk, int64_t chunkStartFrame,
                         const platform::CancellationToken& cancel);
  void maybeRescue(MultilingualChunkPipeline& pipeline, const MultilingualBlankSpanTracker::Span& span,
                   const platform::CancellationToken& cancel);
  void rescueDecode(MultilingualChunkPipeline& pipeline, const std::vector<float>& span, int64_t spanStartFrame,
                    int64_t spanEndFrame, const platform::CancellationToken& cancel);

  const AppLogger& logger_;
  MultilingualBlankSpanTracker tracker_;
  // A rescue decode is running: its chunks are not tracked.
  bool inBlankRescue_ = false;
};

}  // namespace sonveil
