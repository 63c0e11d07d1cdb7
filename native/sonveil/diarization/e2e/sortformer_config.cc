#include "sonveil/diarization/e2e/sortformer_config.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "sonveil/diarization/e2e/sortformer_error.h"

namespace sonveil {

SortformerConfig::SortformerConfig(const Tunables& v) : Tunables(v) {
  chunkLen = std::max<std::int64_t>(v.chunkLen, 1);
  spkcacheLen = std::max<std::int64_t>(v.spkcacheLen, (v.spkcacheSilFramesPerSpk + 1) * 4);
  spkcacheUpdatePeriod = std::max(chunkLen, std::min(v.spkcacheUpdatePeriod, v.fifoLen + chunkLen));
}

namespace {
using ModelNames::Sortformer::Variant;
const SortformerConfig& preset(Variant::Case variant) {
  static const auto table = [] {
    std::array<SortformerConfig, Variant::allCases().size()> out;
    for (Variant v : Variant::allCases()) out[static_cast<std::size_t>(static_cast<Variant::Case>(v))] = v.defaultConfiguration();
    return out;
  }();
  return table[static_cast<std::size_t>(variant)];
}
}  // namespace

namespace {

void requireAtLeast(const char* field, std::int64_t value, std::int64_t least) {
  if (value < least) {
    throw SortformerError::configurationError(std::string(field) + " must be at least " + std::to_string(least) +
                                              ", got " + std::to_string(value));
  }
}

// a × b, or nothing when it leaves the 32-bit range the model's lengths and arrays are sized in.
bool fits32(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  return !__builtin_mul_overflow(a, b, &product) && product <= INT32_MAX;
}

}  // namespace

void SortformerConfig::validate() const {
  requireAtLeast("chunkLen", chunkLen, 1);
  requireAtLeast("chunkLeftContext", chunkLeftContext, 0);
  requireAtLeast("chunkRightContext", chunkRightContext, 0);
  requireAtLeast("fifoLen", fifoLen, 0);
  requireAtLeast("spkcacheLen", spkcacheLen, 0);
  requireAtLeast("spkcacheUpdatePeriod", spkcacheUpdatePeriod, 1);
  requireAtLeast("spkcacheSilFramesPerSpk", spkcacheSilFramesPerSpk, 0);
  requireAtLeast("numSpeakers", numSpeakers, 1);
  requireAtLeast("preEncoderDims", preEncoderDims, 1);
  requireAtLeast("subsamplingFactor", subsamplingFactor, 1);
  requireAtLeast("sampleRate", sampleRate, 1);
  requireAtLeast("melWindow", melWindow, 1);
  requireAtLeast("melStride", melStride, 1);
  requireAtLeast("melFeatures", melFeatures, 1);
  std::int64_t windowFrames = 0;
  const bool sums = !__builtin_add_overflow(chunkLen, chunkLeftContext, &windowFrames) &&
                    !__builtin_add_overflow(windowFrames, chunkRightContext, &windowFrames);
  if (!sums || !fits32(windowFrames, subsamplingFactor) || !fits32(windowFrames * subsamplingFactor, melFeatures) ||
      !fits32(fifoLen, preEncoderDims) || !fits32(spkcacheLen, preEncoderDims)) {
    throw SortformerError::configurationError(
        "the chunk window (chunkLen + chunkLeftContext + chunkRightContext), fifoLen or spkcacheLen is too large "
        "for the model's inputs");
  }
}

const SortformerConfig& SortformerConfig::defaults() { return preset(Variant::fastV2_1); }
const SortformerConfig& SortformerConfig::fastV2() { return preset(Variant::fastV2); }
const SortformerConfig& SortformerConfig::fastV2_1() { return preset(Variant::fastV2_1); }
const SortformerConfig& SortformerConfig::balancedV2() { return preset(Variant::balancedV2); }
const SortformerConfig& SortformerConfig::balancedV2_1() { return preset(Variant::balancedV2_1); }
const SortformerConfig& SortformerConfig::highContextV2() { return preset(Variant::highContextV2); }
const SortformerConfig& SortformerConfig::highContextV2_1() { return preset(Variant::highContextV2_1); }
const SortformerConfig& SortformerConfig::efficientV2_1() { return preset(Variant::efficientV2_1); }

}  // namespace sonveil
