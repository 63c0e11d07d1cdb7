#include "sonveil/tts/chatterbox/chatterbox_nano_model_names.h"

namespace sonveil::ModelNames::ChatterboxNano {

FileSet requiredModels(ChatterboxNanoOutputCapacity capacity) {
  return capacity == ChatterboxNanoOutputCapacity::extended ? requiredModelsExtended() : requiredModels();
}

}  // namespace sonveil::ModelNames::ChatterboxNano
