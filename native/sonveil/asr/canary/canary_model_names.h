#pragma once

// Canary's part of its catalogue entry: the required set per precision. The plain names are
// in the hub's catalogue.

#include "sonveil/asr/canary/canary_precision.h"
#include "sonveil/hub/model_names_recognition.h"

namespace sonveil::ModelNames::Canary {

FileSet requiredModels(CanaryPrecision precision);

}  // namespace sonveil::ModelNames::Canary
