#include "sonveil/tts/pocket/pocket_tts_model_names.h"

#include <initializer_list>

namespace sonveil::ModelNames::PocketTTS {
namespace {

FileSet pocketSetOf(std::initializer_list<std::string_view> names) {
  FileSet out;
  for (std::string_view name : names) out.emplace(name);
  return out;
}

}  // namespace

std::string_view flowlmStepFileFor(PocketTtsPrecision precision) {
  return precision == PocketTtsPrecision::int8 ? flowlmStepV2File : flowlmStepFile;
}

FileSet requiredModels(PocketTtsPrecision precision, PocketTtsModelPlacement placement) {
  switch (placement) {
    case PocketTtsModelPlacement::gpu:
      return pocketSetOf({condPrefillFile, flowlmStepFileFor(precision), flowDecoderFusedFile, mimiDecoderFile,
                    constantsBinDir});
    case PocketTtsModelPlacement::ane:
      return pocketSetOf({condPrefillAneFile, flowlmStepAneFile, flowDecoderFusedFile, mimiDecoderFile, constantsBinDir});
    case PocketTtsModelPlacement::aneState:
      return pocketSetOf({pocketStateFile, mimiDecoderFile, constantsBinDir});
  }
  return {};
}

FileSet requiredModels(PocketTtsPrecision precision) {
  return requiredModels(precision, PocketTtsModelPlacement::gpu);
}

}  // namespace sonveil::ModelNames::PocketTTS
