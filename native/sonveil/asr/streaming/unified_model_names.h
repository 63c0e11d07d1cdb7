#pragma once

// The unified recognizer's part of its catalogue entry: encoder file names per precision. The
// plain names and the row's required set are in the hub's catalogue.

#include <string>
#include <string_view>

#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/hub/model_names_recognition.h"

namespace sonveil::ModelNames::ParakeetUnified {

// "parakeet_unified_encoder_streaming_<suffix>[_int8].mlmodelc". Throws ModelNamesError
// when the suffix would make the name leave the model folder.
std::string streamingEncoderFile(UnifiedEncoderPrecision precision, std::string_view contextSuffix);
std::string_view offlineEncoderFile(UnifiedEncoderPrecision precision);

}  // namespace sonveil::ModelNames::ParakeetUnified
