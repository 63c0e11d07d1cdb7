#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sonveil/asr/common/lfr_front_end.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Fixed geometry of the converted SenseVoiceSmall models.
struct SenseVoiceConfig {
  SenseVoiceConfig() = delete;

  static constexpr int featureDim = LfrFrontEnd::featureDim;
  static constexpr std::array<int, 5> buckets = LfrFrontEnd::buckets;
  // Encoder positions past the audio frames that still carry CTC output.
  static constexpr int numQueryTokens = 4;
  static constexpr int blankId = 0;
  static constexpr int32_t defaultLanguage = 0;
  static constexpr int32_t defaultTextNorm = 15;
  static constexpr int sampleRate = LfrFrontEnd::sampleRate;
  static constexpr float waveformScale = LfrFrontEnd::waveformScale;
  static constexpr int maxFrames = buckets.empty() ? 1800 : buckets.back();

  static int pickBucket(int frames) { return LfrFrontEnd::pickBucket(buckets, frames); }
};

// Which SenseVoice encoder file is loaded, and on which units.
class SenseVoiceEncoderPrecision : public CaseEnum<SenseVoiceEncoderPrecision> {
 public:
  enum class Case : std::uint8_t { fp16, int8, fp32 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{fp16, "fp16"}, {int8, "int8"}, {fp32, "fp32"}};
};

}  // namespace sonveil
