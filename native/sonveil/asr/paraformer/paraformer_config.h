#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sonveil/asr/common/lfr_front_end.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Fixed geometry of the converted Paraformer-large Chinese models.
struct ParaformerConfig {
  ParaformerConfig() = delete;

  static constexpr int featureDim = LfrFrontEnd::featureDim;
  static constexpr int encoderDim = 512;
  static constexpr std::array<int, 5> encoderBuckets = LfrFrontEnd::buckets;
  static constexpr int decoderEncFrames = 512;
  static constexpr int decoderMaxTokens = 128;
  static constexpr int blankId = 0;
  static constexpr int sosId = 1;
  static constexpr int eosId = 2;
  static constexpr float cifThreshold = 1.0f;
  static constexpr float cifTailThreshold = 0.45f;
  static constexpr int sampleRate = LfrFrontEnd::sampleRate;
  static constexpr float waveformScale = LfrFrontEnd::waveformScale;

  // The first bucket not below the count; the largest (1800) past every bucket.
  static int pickEncoderBucket(int frames) { return LfrFrontEnd::pickBucket(encoderBuckets, frames); }
};

// Which encoder and decoder files a Paraformer model set uses.
class ParaformerPrecision : public CaseEnum<ParaformerPrecision> {
 public:
  enum class Case : std::uint8_t { fp16, int8 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{fp16, "fp16"}, {int8, "int8"}};
};

}  // namespace sonveil
