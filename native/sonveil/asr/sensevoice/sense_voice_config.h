#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sonveil/asr/paraformer/paraformer_config.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Fixed geometry of the converted SenseVoiceSmall models.
struct SenseVoiceConfig {
  SenseVoiceConfig() = delete;

  static constexpr int featureDim = 560;
  static constexpr std::array<int, 5> buckets = {128, 256, 512, 1024, 1800};
  // Encoder positions past the audio frames that still carry CTC output.
  static constexpr int numQueryTokens = 4;
  static constexpr int blankId = 0;
  static constexpr int32_t defaultLanguage = 0;
  static constexpr int32_t defaultTextNorm = 15;
  static constexpr int sampleRate = 16000;
  static constexpr float waveformScale = 32768.0f;
  static constexpr int maxFrames = buckets.empty() ? 1800 : buckets.back();

  static int pickBucket(int frames) { return ParaformerConfig::pickBucket(buckets, frames); }
};

// Which SenseVoice encoder file is loaded, and on which units.
class SenseVoiceEncoderPrecision {
 public:
  enum class Case : std::uint8_t { fp16, int8, fp32 };
  using enum Case;

  constexpr SenseVoiceEncoderPrecision(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<SenseVoiceEncoderPrecision, 3> allCases() noexcept { return {fp16, int8, fp32}; }
  constexpr std::string_view rawValue() const noexcept {
    switch (value_) {
      case fp16: return "fp16";
      case int8: return "int8";
      case fp32: return "fp32";
    }
    return {};
  }
  static constexpr std::optional<SenseVoiceEncoderPrecision> fromRawValue(std::string_view text) noexcept {
    return caseWithRawValue<SenseVoiceEncoderPrecision>(text);
  }

 private:
  Case value_;
};

}  // namespace sonveil
