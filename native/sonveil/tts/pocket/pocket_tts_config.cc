#include "sonveil/tts/pocket/pocket_tts_config.h"

namespace sonveil {
namespace {

struct LanguageRow {
  PocketTtsLanguage::Case value;
  std::string_view raw;
  int layers;
};

constexpr std::array<LanguageRow, 10> kLanguages{{
    {PocketTtsLanguage::english, "english", 6},
    {PocketTtsLanguage::french24L, "french_24l", 24},
    {PocketTtsLanguage::german, "german", 6},
    {PocketTtsLanguage::german24L, "german_24l", 24},
    {PocketTtsLanguage::italian, "italian", 6},
    {PocketTtsLanguage::italian24L, "italian_24l", 24},
    {PocketTtsLanguage::portuguese, "portuguese", 6},
    {PocketTtsLanguage::portuguese24L, "portuguese_24l", 24},
    {PocketTtsLanguage::spanish, "spanish", 6},
    {PocketTtsLanguage::spanish24L, "spanish_24l", 24},
}};

const LanguageRow& row(PocketTtsLanguage::Case value) { return kLanguages[static_cast<size_t>(value)]; }

}  // namespace

const std::array<PocketTtsLanguage, 10>& PocketTtsLanguage::allCases() {
  static const std::array<PocketTtsLanguage, 10> all = [] {
    std::array<PocketTtsLanguage, 10> a{english, english, english, english, english,
                                        english, english, english, english, english};
    for (size_t i = 0; i < kLanguages.size(); ++i) a[i] = kLanguages[i].value;
    return a;
  }();
  return all;
}

std::optional<PocketTtsLanguage> PocketTtsLanguage::fromRawValue(std::string_view text) {
  for (const LanguageRow& r : kLanguages)
    if (r.raw == text) return PocketTtsLanguage(r.value);
  return std::nullopt;
}

std::string_view PocketTtsLanguage::rawValue() const { return row(value_).raw; }
std::string PocketTtsLanguage::repoSubdirectory() const { return "v2.1/" + std::string(rawValue()); }
int PocketTtsLanguage::transformerLayers() const { return row(value_).layers; }

PocketTtsComputeUnits PocketTtsComputeUnits::avoidNeuralEngine() {
  return {Units::cpuAndGPU, Units::cpuAndGPU, Units::cpuAndGPU, Units::cpuOnly, Units::cpuAndGPU};
}

PocketTtsComputeUnits PocketTtsComputeUnits::uniform(Units units) { return {units, units, units, units, units}; }

PocketTtsComputeUnits::Resolved PocketTtsComputeUnits::resolved(PocketTtsModelPlacement placement) const {
  const Units flowDefault = placement == PocketTtsModelPlacement::ane ? Units::cpuAndNeuralEngine : Units::all;
  return {conditioner.value_or(Units::all), flowLM.value_or(flowDefault), flowDecoder.value_or(Units::all),
          mimiDecoder.value_or(Units::cpuOnly)};
}

std::string pocketTtsLabel(coreml::MLComputeUnits units) { return coreml::unitsLabelWithRawValue(units); }

}  // namespace sonveil
