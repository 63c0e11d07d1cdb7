#include "sonveil/diarization/e2e/sortformer_config.h"

#include <algorithm>
#include <array>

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

const SortformerConfig& SortformerConfig::defaults() { return preset(Variant::fastV2_1); }
const SortformerConfig& SortformerConfig::fastV2() { return preset(Variant::fastV2); }
const SortformerConfig& SortformerConfig::fastV2_1() { return preset(Variant::fastV2_1); }
const SortformerConfig& SortformerConfig::balancedV2() { return preset(Variant::balancedV2); }
const SortformerConfig& SortformerConfig::balancedV2_1() { return preset(Variant::balancedV2_1); }
const SortformerConfig& SortformerConfig::highContextV2() { return preset(Variant::highContextV2); }
const SortformerConfig& SortformerConfig::highContextV2_1() { return preset(Variant::highContextV2_1); }
const SortformerConfig& SortformerConfig::efficientV2_1() { return preset(Variant::efficientV2_1); }

}  // namespace sonveil
