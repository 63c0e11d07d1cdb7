#pragma once

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/runtime/tts_types.h"
#include "sonveil/tts/kokoro/devezi_rir_synthesis_result.h"

namespace sonveil {

// The compute units of each legacy Kokoro stage.
struct DeveziRirComputeUnits {
  using Units = coreml::MLComputeUnits;

  Units albert = Units::cpuAndNeuralEngine;
  Units postAlbert = Units::cpuAndNeuralEngine;
  Units alignment = Units::cpuAndNeuralEngine;
  Units prosody = Units::cpuAndNeuralEngine;
  Units noise = Units::cpuAndGPU;
  Units vocoder = Units::cpuAndNeuralEngine;
  Units tail = Units::cpuAndGPU;

  bool operator==(const DeveziRirComputeUnits&) const = default;

  // aneTailGpu below system major version 27, aneTailCpu from 27 on; reads the version each call.
  static DeveziRirComputeUnits defaults();
  static DeveziRirComputeUnits allAne();
  static DeveziRirComputeUnits cpuAndGpu();
  static DeveziRirComputeUnits cpuOnly();
  static DeveziRirComputeUnits aneTailGpu();
  static DeveziRirComputeUnits aneTailCpu();
  // No preset gives aneTailCpu.
  static DeveziRirComputeUnits fromPreset(TtsComputeUnitPreset preset);

  Units forStage(DeveziRirStage stage) const;
};

}  // namespace sonveil
