#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The seven models of the legacy Kokoro acoustic chain, in chain order.
class DeveziRirStage : public CaseEnum<DeveziRirStage> {
 public:
  enum class Case : std::uint8_t { albert, postAlbert, alignment, prosody, noise, vocoder, tail };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  // Raw values are the stage words of error payloads.
  static constexpr RawValueRow<Case, std::string_view> cases[] = {
      {albert, "albert"}, {postAlbert, "postAlbert"}, {alignment, "alignment"}, {prosody, "prosody"},
      {noise, "noise"},   {vocoder, "vocoder"},       {tail, "tail"}};

  // The compiled model folder of the stage.
  std::string_view bundleName() const;
};

// Wall-clock milliseconds per model of one synthesis run.
struct DeveziRirStageTimings {
  double albert = 0;
  double postAlbert = 0;
  double alignment = 0;
  double prosody = 0;
  double noise = 0;
  double vocoder = 0;
  double tail = 0;
  double nativeSource = 0;
  double decoder = 0;
  double generator = 0;

  double totalMs() const;
  bool operator==(const DeveziRirStageTimings&) const = default;
};

// One Kokoro synthesis run (one phoneme chunk, or chunks joined by concatenating()).
struct DeveziRirSynthesisResult {
  std::vector<float> samples;
  std::int64_t sampleRate = 24000;
  std::int64_t encoderTokens = 0;
  std::int64_t acousticFrames = 0;
  std::vector<std::int32_t> inputIds;
  std::vector<std::int32_t> predictedDurations;
  std::optional<std::string> normalizedText;
  std::string phonemes;
  DeveziRirStageTimings timings;
  bool usedFastVocoder = false;

  double durationSeconds() const;

  // Joins chunk results end to end: arrays concatenated, counts and timings summed, the first
  // rate kept, fast only when every part was fast; text fields are left for the caller.
  static DeveziRirSynthesisResult concatenating(const std::vector<DeveziRirSynthesisResult>& results);
};

}  // namespace sonveil
