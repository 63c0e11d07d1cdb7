#include "sonveil/asr/streaming/unified_model_names.h"

#include <utility>

#include "sonveil/hub/model_names_error.h"

namespace sonveil::ModelNames::ParakeetUnified {

std::string streamingEncoderFile(UnifiedEncoderPrecision precision, std::string_view contextSuffix) {
  std::string name = "parakeet_unified_encoder_streaming_";
  name += contextSuffix;
  name += precision == UnifiedEncoderPrecision::int8 ? "_int8.mlmodelc" : ".mlmodelc";
  return checkedRelativePath(std::move(name), contextSuffix);
}

std::string_view offlineEncoderFile(UnifiedEncoderPrecision precision) {
  return precision == UnifiedEncoderPrecision::int8 ? offlineEncoderInt8File : offlineEncoderFp16File;
}

}  // namespace sonveil::ModelNames::ParakeetUnified
