#pragma once

// Chatterbox Nano's part of its catalogue entry: the required set per output capacity. The
// plain names are in the hub's catalogue.

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_output_capacity.h"

namespace sonveil::ModelNames::ChatterboxNano {

FileSet requiredModels(ChatterboxNanoOutputCapacity capacity);

}  // namespace sonveil::ModelNames::ChatterboxNano
