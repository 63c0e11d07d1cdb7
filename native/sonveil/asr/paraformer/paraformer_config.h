#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Fixed geometry of the converted Paraformer-large Chinese models.
struct ParaformerConfig {
  ParaformerConfig() = delete;

  static constexpr int featureDim = 560;
  static constexpr int encoderDim = 512;
  static constexpr std::array<int, 5> encoderBuckets = {128, 256, 512, 1024, 1800};
  static constexpr int decoderEncFrames = 512;
  static constexpr int decoderMaxTokens = 128;
  static constexpr int blankId = 0;
  static constexpr int sosId = 1;
  static constexpr int eosId = 2;
  static constexpr float cifThreshold = 1.0f;
  static constexpr float cifTailThreshold = 0.45f;
  static constexpr int sampleRate = 16000;
  static constexpr float waveformScale = 32768.0f;

  // The first bucket not below the count; the largest (1800) past every bucket.
  static int pickEncoderBucket(int frames) { return pickBucket(encoderBuckets, frames); }
  // The same over any ascending list; 1800 for an empty one.
  static int pickBucket(std::span<const int> buckets, int frames);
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
