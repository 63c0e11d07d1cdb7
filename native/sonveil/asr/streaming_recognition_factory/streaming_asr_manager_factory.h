#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "sonveil/asr/streaming_recognition/streaming_asr_manager.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer_config.h"

namespace sonveil {

// Builds a live recognizer from its name, for callers that pick the engine at run time. The engine
// is not loaded: run loadModels() before feeding audio. The catalogue's engines come as
// StreamingModelVariant::createManager() makes them; given a model folder, they come wrapped so
// that loadModels() reads that folder (the wrapper answers the interface only, not the engine's
// per-token queries).
struct StreamingAsrManagerFactory {
  // The catalogue's variants by their identifiers ("parakeet-eou-160ms" ... "parakeet-unified-
  // offline-15s", StreamingModelVariant's order), then "nemotron-multilingual" and
  // "parakeet-sliding-window".
  static const std::vector<std::string_view>& engineNames();

  // Exact, case-sensitive match of a name above. Throws std::invalid_argument naming the known
  // engines for any other name, and for a setting out of range or unknown to the engine.
  static std::shared_ptr<StreamingAsrManager> make(std::string_view engineName,
                                                   const StreamingRecognizerConfig& config = {});
};

}  // namespace sonveil
