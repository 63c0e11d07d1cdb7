#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"

namespace sonveil {

// Builds a live recognizer from its name, for callers that pick the engine at run time. The
// recognizer is not loaded: run initialize() before opening a stream.
struct StreamingRecognizerFactory {
  // The catalogue's variants by their identifiers ("parakeet-eou-160ms" ... "parakeet-unified-
  // offline-15s", StreamingModelVariant's order), then "nemotron-multilingual" and
  // "parakeet-sliding-window".
  static const std::vector<std::string_view>& engineNames();

  // Exact, case-sensitive match of a name above. Throws std::invalid_argument naming the known
  // engines for any other name, and for a setting out of range or unknown to the engine.
  static std::unique_ptr<StreamingRecognizer> make(std::string_view engineName,
                                                   const StreamingRecognizerConfig& config = {});
};

}  // namespace sonveil
