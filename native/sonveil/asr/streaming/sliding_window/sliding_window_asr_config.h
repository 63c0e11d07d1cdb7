#pragma once

#include <cstdint>
#include <optional>

#include "sonveil/asr/parakeet/asr_config.h"
#include "sonveil/asr/parakeet/tdt_config.h"
#include "sonveil/asr/parakeet/token_language_filter.h"

namespace sonveil {

// Window sizes and the confirmation rule of the sliding-window engine. Audio is 16 kHz mono.
// Each window decodes left context + chunk (its centre) + right context; windows advance by
// one chunk.
struct SlidingWindowAsrConfig {
  static constexpr int64_t sampleRate = 16000;
  // The recognizer's largest input (15 s).
  static constexpr int64_t maxWindowSamples = 240000;

  double chunkSeconds;
  double hypothesisChunkSeconds;  // kept for callers; the engine does not read it
  double leftContextSeconds;
  double rightContextSeconds;
  double minContextForConfirmation;  // seconds received before a window may be confirmed
  double confirmationThreshold;      // lowest window confidence that confirms
  std::optional<TdtConfig> tdtConfig;  // none: TdtConfig::defaultConfig()
  std::optional<Language> language;    // hint for every window

  SlidingWindowAsrConfig(double chunkSeconds, double hypothesisChunkSeconds, double leftContextSeconds,
                         double rightContextSeconds, double minContextForConfirmation, double confirmationThreshold,
                         std::optional<TdtConfig> tdtConfig = std::nullopt,
                         std::optional<Language> language = std::nullopt);
  // 2 s of context on each side, 10 s before confirmation, a hypothesis chunk of
  // min(chunkDuration / 2, 1 s). `custom` takes the same two numbers the other way round.
  SlidingWindowAsrConfig(double confirmationThreshold, double chunkDuration);
  static SlidingWindowAsrConfig custom(double chunkDuration, double confirmationThreshold);

  // Both give 15 s windows: 2 + 11 + 2 s.
  static const SlidingWindowAsrConfig& defaultConfig();
  static const SlidingWindowAsrConfig& streaming();

  SlidingWindowAsrConfig applying(TdtConfig settings) const;
  SlidingWindowAsrConfig applying(std::optional<Language> hint) const;

  // Seconds to samples, truncated toward zero (saturating outside the 64-bit range, NaN as 0).
  static int64_t samples(double seconds);
  int64_t chunkSamples() const { return samples(chunkSeconds); }
  int64_t leftContextSamples() const { return samples(leftContextSeconds); }
  int64_t rightContextSamples() const { return samples(rightContextSeconds); }
  // Left + chunk + right, each truncated on its own.
  int64_t windowSamples() const;

  // SlidingWindowAsrError::invalidConfiguration when a window exceeds the recognizer's input,
  // when a size is not finite or negative, or when the chunk is shorter than one sample.
  void validate() const;

  // ASRConfig's defaults with this record's decoding settings.
  ASRConfig asrConfig() const;
};

}  // namespace sonveil
