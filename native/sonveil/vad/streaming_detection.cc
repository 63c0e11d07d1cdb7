#include "sonveil/vad/streaming_detection.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sonveil {

namespace {

std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw std::out_of_range("stream position overflow");
  return sum;
}

std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    throw std::out_of_range("stream position overflow");
  }
  return difference;
}

}  // namespace

double roundedEventTime(std::int64_t samplePosition, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(static_cast<double>(samplePosition) / kVadSampleRate * scale) / scale;
}

VadStreamResult streamingStateMachine(float probability, std::int64_t chunkSampleCount,
                                      const VadState& modelState, const VadStreamState& state,
                                      const VadSegmentationConfig& config,
                                      float defaultThreshold, bool returnSeconds,
                                      int timeResolution) {
  const VadThresholds thresholds = thresholdPair(config, defaultThreshold);
  const std::int64_t padding = samplesFromSeconds(config.speechPadding, kVadSampleRate);
  const std::int64_t minSilence = samplesFromSeconds(config.minSilenceDuration, kVadSampleRate);
  const std::int64_t n = chunkSampleCount;
  const std::int64_t chunkEnd = checkedAdd(state.processedSamples, n);

  bool triggered = state.triggered;
  std::optional<std::int64_t> mark = state.tempEndSample;
  std::optional<VadStreamEvent> event;

  auto makeEvent = [&](VadStreamEvent::Kind kind, std::int64_t position) {
    VadStreamEvent e{kind, position, std::nullopt};
    if (returnSeconds) e.time = roundedEventTime(position, timeResolution);
    return e;
  };

  if (probability >= thresholds.speech) {
    if (!triggered) {
      const std::int64_t position =
          std::max<std::int64_t>(checkedSub(checkedSub(chunkEnd, padding), n), 0);
      event = makeEvent(VadStreamEvent::Kind::speechStart, position);
      triggered = true;
    }
    mark.reset();
  } else if (probability < thresholds.negative && triggered) {
    if (!mark) mark = chunkEnd;
    if (checkedSub(chunkEnd, *mark) >= minSilence) {
      const std::int64_t position =
          std::max<std::int64_t>(checkedSub(checkedAdd(*mark, padding), n), 0);
      event = makeEvent(VadStreamEvent::Kind::speechEnd, position);
      mark.reset();
      triggered = false;
    }
  }
  // Anything else (between the thresholds, silence outside speech, NaN) changes nothing.

  VadStreamResult result;
  result.state = VadStreamState{modelState, triggered, mark, chunkEnd};
  result.event = event;
  result.probability = probability;
  return result;
}

}  // namespace sonveil
