#include "sonveil/tts/pocket/pocket_tts_config.h"

namespace sonveil {

std::string PocketTtsLanguage::repoSubdirectory() const { return "v2.1/" + std::string(rawValue()); }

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
