#pragma once

// Clarent's part of its catalogue entry: the names of a variant and chunk. The builds the
// repository holds are listed in the hub's catalogue.

#include <string>

#include "sonveil/enhancement/clarent_variant.h"
#include "sonveil/hub/model_names_recognition.h"

namespace sonveil::ModelNames::Clarent {

// "clarent-v1.3-4.8M-16ms.mlmodelc" and the like.
std::string modelFile(ClarentVariant variant, ClarentChunk chunk);
// "v1.3-16ms" and the like.
std::string variantKey(ClarentVariant variant, ClarentChunk chunk);

}  // namespace sonveil::ModelNames::Clarent
