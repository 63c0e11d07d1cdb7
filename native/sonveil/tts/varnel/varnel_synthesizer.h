#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/coreml/ml_model.h"

namespace sonveil {

// One Varnel chunk: the text model gives per-token durations and two channel-major feature
// streams; the durations over the speed expand the streams to frames; the acoustic model turns
// them and seeded Gaussian noise (600 samples per frame) into 24 kHz audio. Stateless.
struct VarnelSynthesizer {
  // 3...512 ids; speed above 0. Throws VarnelError (inputProcessingFailed, predictionFailed,
  // durationOverflow above 4000 frames).
  static std::vector<float> synthesize(std::span<const std::int32_t> inputIds, float speed, std::uint64_t noiseSeed,
                                       const coreml::MLModel& text, const coreml::MLModel& acoustic);
  // Each duration over the speed, rounded half to even, at least 1. predictionFailed for a value
  // that is not finite or does not fit an integer.
  static std::vector<std::int64_t> frameCounts(std::span<const float> durations, float speed);
  // values[c × N + k] written counts[k] times in a row, channel by channel.
  static std::vector<float> expand(std::span<const float> values, std::int64_t channels,
                                   std::span<const std::int64_t> counts);
  // A named output as channel-major C × N values, read through its strides.
  static std::vector<float> readChannelsByTime(const coreml::MLDictionaryFeatureProvider& provider,
                                               const std::string& name, std::int64_t channels, std::int64_t time);
};

}  // namespace sonveil
