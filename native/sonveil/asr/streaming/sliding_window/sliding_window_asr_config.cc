#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/base/number_format.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_error.h"

namespace sonveil {

SlidingWindowAsrConfig::SlidingWindowAsrConfig(double chunkSeconds, double hypothesisChunkSeconds,
                                               double leftContextSeconds, double rightContextSeconds,
                                               double minContextForConfirmation, double confirmationThreshold,
                                               std::optional<TdtConfig> tdtConfig, std::optional<Language> language)
    : chunkSeconds(chunkSeconds),
      hypothesisChunkSeconds(hypothesisChunkSeconds),
      leftContextSeconds(leftContextSeconds),
      rightContextSeconds(rightContextSeconds),
      minContextForConfirmation(minContextForConfirmation),
      confirmationThreshold(confirmationThreshold),
      tdtConfig(std::move(tdtConfig)),
      language(language) {}

SlidingWindowAsrConfig::SlidingWindowAsrConfig(double confirmationThreshold, double chunkDuration)
    : SlidingWindowAsrConfig(chunkDuration, std::isnan(chunkDuration) ? 1.0 : std::min(chunkDuration * 0.5, 1.0), 2.0,
                             2.0, 10.0, confirmationThreshold) {}

SlidingWindowAsrConfig SlidingWindowAsrConfig::custom(double chunkDuration, double confirmationThreshold) {
  return SlidingWindowAsrConfig(confirmationThreshold, chunkDuration);
}

const SlidingWindowAsrConfig& SlidingWindowAsrConfig::defaultConfig() {
  static const SlidingWindowAsrConfig value(11.0, 2.0, 2.0, 2.0, 10.0, 0.85);
  return value;
}

const SlidingWindowAsrConfig& SlidingWindowAsrConfig::streaming() {
  static const SlidingWindowAsrConfig value(11.0, 1.0, 2.0, 2.0, 10.0, 0.80);
  return value;
}

SlidingWindowAsrConfig SlidingWindowAsrConfig::applying(TdtConfig settings) const {
  SlidingWindowAsrConfig copy = *this;
  copy.tdtConfig = std::move(settings);
  return copy;
}

SlidingWindowAsrConfig SlidingWindowAsrConfig::applying(std::optional<Language> hint) const {
  SlidingWindowAsrConfig copy = *this;
  copy.language = hint;
  return copy;
}

int64_t SlidingWindowAsrConfig::samples(double seconds) {
  const double value = seconds * static_cast<double>(sampleRate);
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; anything at or beyond it does not convert.
  constexpr double limit = 9223372036854775808.0;
  if (value >= limit) return std::numeric_limits<int64_t>::max();
  if (value <= -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int64_t SlidingWindowAsrConfig::windowSamples() const {
  int64_t total = 0;
  for (int64_t part : {leftContextSamples(), chunkSamples(), rightContextSamples()}) {
    if (__builtin_add_overflow(total, part, &total)) {
      return part > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
  }
  return total;
}

void SlidingWindowAsrConfig::validate() const {
  for (double seconds : {leftContextSeconds, chunkSeconds, rightContextSeconds}) {
    if (!std::isfinite(seconds) || seconds < 0) {
      throw SlidingWindowAsrError::invalidConfiguration(
          "leftContextSeconds, chunkSeconds and rightContextSeconds must be finite and not negative");
    }
  }
  // A chunk of no samples would never move the windows on.
  if (chunkSamples() < 1) {
    throw SlidingWindowAsrError::invalidConfiguration("chunkSeconds = " + platform::formatShortest(chunkSeconds) +
                                                      "s is shorter than one sample at 16 kHz");
  }
  const int64_t window = windowSamples();
  if (window > maxWindowSamples) {
    throw SlidingWindowAsrError::invalidConfiguration(
        "leftContextSeconds + chunkSeconds + rightContextSeconds = " +
        platform::formatShortest(leftContextSeconds + chunkSeconds + rightContextSeconds) + "s (" +
        std::to_string(window) + " samples) exceeds the model's maximum input of 15.0s (240000 samples at 16 kHz)");
  }
}

ASRConfig SlidingWindowAsrConfig::asrConfig() const {
  const ASRConfig& d = ASRConfig::defaultConfig();
  return ASRConfig(sampleRate, tdtConfig ? *tdtConfig : TdtConfig::defaultConfig(), d.encoderHiddenSize,
                   d.parallelChunkConcurrency, d.streamingEnabled, d.streamingThreshold, d.melChunkContextOverride,
                   d.dualDecodeArbitration, d.seamGapRepair, d.seamGapRepairMinGapSeconds);
}

}  // namespace sonveil
