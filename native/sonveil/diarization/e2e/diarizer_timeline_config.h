#pragma once

#include <cstdint>
#include <optional>

namespace sonveil {

// How the activity of a segment is measured from its frames' probabilities.
enum class DiarizerActivityType { sigmoids, logits };

// sigmoids: p itself; logits: ln(p / (1 - p)) with p clamped to [1e-6, 0.999999] (NaN passes).
float evaluateActivity(DiarizerActivityType type, float probability);

// Settings of a DiarizerTimeline. Thresholds are hysteresis: a run starts on a probability
// strictly above onsetThreshold and lasts while it stays at or above offsetThreshold.
struct DiarizerTimelineConfig {
  std::int64_t numSpeakers = 1;  // at least 1
  float frameDurationSeconds = 0.08f;
  float onsetThreshold = 0.5f;
  float offsetThreshold = 0.5f;
  std::int64_t onsetPadFrames = 0;
  std::int64_t offsetPadFrames = 0;
  std::int64_t minFramesOn = 0;   // shortest run (without pads) that survives
  std::int64_t minFramesOff = 0;  // longest gap between padded bounds that is bridged
  std::optional<std::int64_t> maxStoredFrames;  // none: keep all finalized rows; 0: keep none
  DiarizerActivityType activityType = DiarizerActivityType::sigmoids;
  bool storeSegments = true;

  // Frame counts given directly. An absent speaker count is 1, an absent frame duration 0.08 s.
  // Throws std::invalid_argument for fewer than 1 speaker or a negative maxStoredFrames.
  static DiarizerTimelineConfig frames(std::optional<std::int64_t> numSpeakers,
                                       std::optional<float> frameDurationSeconds, float onsetThreshold,
                                       float offsetThreshold, std::int64_t onsetPadFrames,
                                       std::int64_t offsetPadFrames, std::int64_t minFramesOn,
                                       std::int64_t minFramesOff, DiarizerActivityType activityType,
                                       std::optional<std::int64_t> maxStoredFrames, bool storeSegments);
  // The same with the four counts in seconds, each rounded to whole frames (halves away from
  // zero). Also throws std::invalid_argument when a count is not finite or exceeds 64 bits.
  static DiarizerTimelineConfig seconds(std::optional<std::int64_t> numSpeakers,
                                        std::optional<float> frameDurationSeconds, float onsetThreshold,
                                        float offsetThreshold, float onsetPadSeconds, float offsetPadSeconds,
                                        float minDurationOn, float minDurationOff,
                                        DiarizerActivityType activityType,
                                        std::optional<std::int64_t> maxStoredFrames, bool storeSegments);
  // Thresholds 0.5/0.5, no pads or minimums, unlimited storage, sigmoids, segments stored.
  static DiarizerTimelineConfig defaults(std::int64_t numSpeakers, float frameDurationSeconds);
  // defaults(4, 0.08): the Sortformer diarizers' frame.
  static const DiarizerTimelineConfig& sortformerDefault();

  // Seconds views of the four frame counts; setters round as the seconds form does.
  float onsetPadSeconds() const { return frameDurationSeconds * static_cast<float>(onsetPadFrames); }
  float offsetPadSeconds() const { return frameDurationSeconds * static_cast<float>(offsetPadFrames); }
  float minDurationOn() const { return frameDurationSeconds * static_cast<float>(minFramesOn); }
  float minDurationOff() const { return frameDurationSeconds * static_cast<float>(minFramesOff); }
  void setOnsetPadSeconds(float seconds);
  void setOffsetPadSeconds(float seconds);
  void setMinDurationOn(float seconds);
  void setMinDurationOff(float seconds);

  // Throws std::invalid_argument for fewer than 1 speaker or a negative maxStoredFrames.
  void validate() const;

  bool operator==(const DiarizerTimelineConfig&) const = default;
};

// round(seconds / frameDuration), halves away from zero. Throws std::invalid_argument when the
// quotient is not finite or does not fit 64 bits.
std::int64_t secondsToFrames(float seconds, float frameDurationSeconds);

}  // namespace sonveil
