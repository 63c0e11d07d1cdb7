#include "sonveil/tts/kokoro/manager/devezi_rir_compute_units.h"

#include "sonveil/runtime/operating_system_version.h"

namespace sonveil {
namespace {

using Units = coreml::MLComputeUnits;

DeveziRirComputeUnits uniform(Units main, Units noiseAndTail) {
  return {main, main, main, main, noiseAndTail, main, noiseAndTail};
}

}  // namespace

DeveziRirComputeUnits DeveziRirComputeUnits::defaults() {
  return OperatingSystemVersion::current().majorVersion < 27 ? aneTailGpu() : aneTailCpu();
}
DeveziRirComputeUnits DeveziRirComputeUnits::allAne() {
  return uniform(Units::cpuAndNeuralEngine, Units::cpuAndNeuralEngine);
}
DeveziRirComputeUnits DeveziRirComputeUnits::cpuAndGpu() { return uniform(Units::cpuAndGPU, Units::cpuAndGPU); }
DeveziRirComputeUnits DeveziRirComputeUnits::cpuOnly() { return uniform(Units::cpuOnly, Units::cpuOnly); }
DeveziRirComputeUnits DeveziRirComputeUnits::aneTailGpu() {
  return uniform(Units::cpuAndNeuralEngine, Units::cpuAndGPU);
}
DeveziRirComputeUnits DeveziRirComputeUnits::aneTailCpu() {
  return uniform(Units::cpuAndNeuralEngine, Units::cpuOnly);
}

DeveziRirComputeUnits DeveziRirComputeUnits::fromPreset(TtsComputeUnitPreset preset) {
  switch (preset) {
    case TtsComputeUnitPreset::defaultPreset: return defaults();
    case TtsComputeUnitPreset::allAne: return allAne();
    case TtsComputeUnitPreset::cpuAndGpu: return cpuAndGpu();
    case TtsComputeUnitPreset::cpuOnly: return cpuOnly();
    case TtsComputeUnitPreset::aneTailGpu: return aneTailGpu();
  }
  return defaults();
}

Units DeveziRirComputeUnits::forStage(DeveziRirStage stage) const {
  switch (stage) {
    case DeveziRirStage::albert: return albert;
    case DeveziRirStage::postAlbert: return postAlbert;
    case DeveziRirStage::alignment: return alignment;
    case DeveziRirStage::prosody: return prosody;
    case DeveziRirStage::noise: return noise;
    case DeveziRirStage::vocoder: return vocoder;
    case DeveziRirStage::tail: return tail;
  }
  return albert;
}

}  // namespace sonveil
