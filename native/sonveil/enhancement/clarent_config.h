#pragma once

#include <cstdint>
#include <string>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/enhancement/clarent_error.h"
#include "sonveil/enhancement/clarent_variant.h"

namespace sonveil {

// Which Clarent model a manager loads and where it runs.
struct ClarentConfig {
  ClarentVariant variant = ClarentVariant::v13;
  ClarentChunk chunk = ClarentChunk::batch256ms;
  coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::cpuOnly;

  ClarentConfig() = default;
  ClarentConfig(ClarentVariant variant, ClarentChunk chunk, coreml::MLComputeUnits computeUnits)
      : variant(variant), chunk(chunk), computeUnits(computeUnits) {}

  // v1.3, 256 ms blocks, CPU only.
  static const ClarentConfig& defaults();

  bool operator==(const ClarentConfig&) const = default;
};

}  // namespace sonveil
