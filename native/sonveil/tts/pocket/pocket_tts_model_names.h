#pragma once

// Pocket TTS's part of its catalogue entry: the sets per precision and placement. The plain
// names and the row's required set (fp16 on the GPU) are in the hub's catalogue.

#include <string_view>

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/pocket/pocket_tts_types.h"

namespace sonveil::ModelNames::PocketTTS {

// "flowlm_step.mlmodelc" for fp16, "flowlm_stepv2.mlmodelc" for int8.
std::string_view flowlmStepFileFor(PocketTtsPrecision precision);
FileSet requiredModels(PocketTtsPrecision precision, PocketTtsModelPlacement placement);
// The GPU placement's set.
FileSet requiredModels(PocketTtsPrecision precision);

}  // namespace sonveil::ModelNames::PocketTTS
