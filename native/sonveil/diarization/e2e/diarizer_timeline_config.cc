#include "sonveil/diarization/e2e/diarizer_timeline_config.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace sonveil {

float evaluateActivity(DiarizerActivityType type, float p) {
  if (type == DiarizerActivityType::sigmoids) return p;
  constexpr float low = 0.000001f;
  constexpr float high = 0.999999f;
  if (p <= low) p = low;
  else if (p > high) p = high;
  return std::log(p / (1.0f - p));
}

std::int64_t secondsToFrames(float seconds, float frameDurationSeconds) {
  const float rounded = std::round(seconds / frameDurationSeconds);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr float limit = 9223372036854775808.0f;
  if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit) {
    throw std::invalid_argument("Cannot convert " + std::to_string(seconds) + " s to frames of " +
                                std::to_string(frameDurationSeconds) + " s");
  }
  return static_cast<std::int64_t>(rounded);
}

void DiarizerTimelineConfig::validate() const {
  if (numSpeakers < 1) {
    throw std::invalid_argument("A diarizer timeline needs at least 1 speaker slot, got " +
                                std::to_string(numSpeakers));
  }
  if (maxStoredFrames && *maxStoredFrames < 0) {
    throw std::invalid_argument("maxStoredFrames must not be negative, got " + std::to_string(*maxStoredFrames));
  }
}

DiarizerTimelineConfig DiarizerTimelineConfig::frames(
    std::optional<std::int64_t> numSpeakers, std::optional<float> frameDurationSeconds, float onsetThreshold,
    float offsetThreshold, std::int64_t onsetPadFrames, std::int64_t offsetPadFrames, std::int64_t minFramesOn,
    std::int64_t minFramesOff, DiarizerActivityType activityType, std::optional<std::int64_t> maxStoredFrames,
    bool storeSegments) {
  DiarizerTimelineConfig c;
  c.numSpeakers = numSpeakers.value_or(1);
  c.frameDurationSeconds = frameDurationSeconds.value_or(0.08f);
  c.onsetThreshold = onsetThreshold;
  c.offsetThreshold = offsetThreshold;
  c.onsetPadFrames = onsetPadFrames;
  c.offsetPadFrames = offsetPadFrames;
  c.minFramesOn = minFramesOn;
  c.minFramesOff = minFramesOff;
  c.activityType = activityType;
  c.maxStoredFrames = maxStoredFrames;
  c.storeSegments = storeSegments;
  c.validate();
  return c;
}

DiarizerTimelineConfig DiarizerTimelineConfig::seconds(
    std::optional<std::int64_t> numSpeakers, std::optional<float> frameDurationSeconds, float onsetThreshold,
    float offsetThreshold, float onsetPadSeconds, float offsetPadSeconds, float minDurationOn,
    float minDurationOff, DiarizerActivityType activityType, std::optional<std::int64_t> maxStoredFrames,
    bool storeSegments) {
  const float frame = frameDurationSeconds.value_or(0.08f);
  return frames(numSpeakers, frame, onsetThreshold, offsetThreshold, secondsToFrames(onsetPadSeconds, frame),
                secondsToFrames(offsetPadSeconds, frame), secondsToFrames(minDurationOn, frame),
                secondsToFrames(minDurationOff, frame), activityType, maxStoredFrames, storeSegments);
}

DiarizerTimelineConfig DiarizerTimelineConfig::defaults(std::int64_t numSpeakers, float frameDurationSeconds) {
  return frames(numSpeakers, frameDurationSeconds, 0.5f, 0.5f, 0, 0, 0, 0, DiarizerActivityType::sigmoids,
                std::nullopt, true);
}

const DiarizerTimelineConfig& DiarizerTimelineConfig::sortformerDefault() {
  static const DiarizerTimelineConfig config = defaults(4, 0.08f);
  return config;
}

void DiarizerTimelineConfig::setOnsetPadSeconds(float s) { onsetPadFrames = secondsToFrames(s, frameDurationSeconds); }
void DiarizerTimelineConfig::setOffsetPadSeconds(float s) { offsetPadFrames = secondsToFrames(s, frameDurationSeconds); }
void DiarizerTimelineConfig::setMinDurationOn(float s) { minFramesOn = secondsToFrames(s, frameDurationSeconds); }
void DiarizerTimelineConfig::setMinDurationOff(float s) { minFramesOff = secondsToFrames(s, frameDurationSeconds); }

}  // namespace sonveil
