#include "sonveil/vad/vad_types.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/base/number_format.h"

namespace sonveil {

std::int64_t samplesFromSeconds(double seconds, double sampleRate) {
  const double product = std::trunc(seconds * sampleRate);
  // 2^63 is exactly representable; every double below it converts without overflow.
  constexpr double limit = 9223372036854775808.0;
  if (!std::isfinite(product) || product >= limit || product < -limit) {
    throw std::out_of_range("sample position out of range: " + platform::formatShortest(seconds) +
                            " s at " + platform::formatShortest(sampleRate) + " Hz");
  }
  return static_cast<std::int64_t>(product);
}

namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("VadSegmentationConfig: ") + what);
}

}  // namespace

VadSegmentationConfig::VadSegmentationConfig(
    double minSpeechDuration, double minSilenceDuration, double maxSpeechDuration,
    double speechPadding, float silenceThresholdForSplit, std::optional<float> negativeThreshold,
    float negativeThresholdOffset, double minSilenceAtMaxSpeech,
    bool useMaxPossibleSilenceAtMaxSpeech)
    : minSpeechDuration(minSpeechDuration),
      minSilenceDuration(minSilenceDuration),
      maxSpeechDuration(maxSpeechDuration),
      speechPadding(speechPadding),
      silenceThresholdForSplit(silenceThresholdForSplit),
      negativeThreshold(negativeThreshold),
      negativeThresholdOffset(negativeThresholdOffset),
      minSilenceAtMaxSpeech(minSilenceAtMaxSpeech),
      useMaxPossibleSilenceAtMaxSpeech(useMaxPossibleSilenceAtMaxSpeech) {
  // Written so that NaN fails every check.
  require(minSpeechDuration >= 0, "minSpeechDuration must be at least 0");
  require(minSilenceDuration >= 0, "minSilenceDuration must be at least 0");
  require(maxSpeechDuration > 0, "maxSpeechDuration must be greater than 0");
  require(speechPadding >= 0, "speechPadding must be at least 0");
  require(silenceThresholdForSplit >= 0 && silenceThresholdForSplit <= 1,
          "silenceThresholdForSplit must be between 0 and 1");
  if (negativeThreshold) {
    require(*negativeThreshold >= 0 && *negativeThreshold <= 1,
            "negativeThreshold must be between 0 and 1");
  }
  require(negativeThresholdOffset >= 0, "negativeThresholdOffset must be at least 0");
  require(minSilenceAtMaxSpeech >= 0, "minSilenceAtMaxSpeech must be at least 0");
}

float VadSegmentationConfig::effectiveNegativeThreshold(float baseThreshold) const {
  if (negativeThreshold) return *negativeThreshold;
  const float value = baseThreshold - negativeThresholdOffset;
  return value <= 0.01f ? 0.01f : value;
}

VadThresholds thresholdPair(const VadSegmentationConfig& config, float defaultThreshold) {
  if (!config.negativeThreshold) {
    return {defaultThreshold, config.effectiveNegativeThreshold(defaultThreshold)};
  }
  const float negative = *config.negativeThreshold;
  const float speech = negative + config.negativeThresholdOffset;
  return {speech > 1.0f ? 1.0f : speech, negative};
}

VadState VadState::initial() {
  return {std::vector<float>(128, 0.0f), std::vector<float>(128, 0.0f),
          std::vector<float>(contextLength, 0.0f)};
}

std::int64_t VadSegment::startSample(double sampleRate) const {
  return samplesFromSeconds(startTime, sampleRate);
}

std::int64_t VadSegment::endSample(double sampleRate) const {
  return samplesFromSeconds(endTime, sampleRate);
}

std::int64_t VadSegment::sampleCount(double sampleRate) const {
  const std::int64_t start = startSample(sampleRate);
  const std::int64_t end = endSample(sampleRate);
  std::int64_t count = 0;
  if (__builtin_sub_overflow(end, start, &count)) {
    throw std::out_of_range("segment sample count does not fit 64 bits");
  }
  return count;
}

}  // namespace sonveil
