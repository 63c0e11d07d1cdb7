#pragma once

#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class SortformerErrorCase {
  modelLoadFailed,
  preprocessorFailed,
  inferenceFailed,
  invalidState,
  configurationError,
  insufficientChunkLength,
  insufficientPredsLength,
  notInitialized,
  invalidAudioData,
};

// Errors of every Sortformer component, live and whole-file.
class SortformerError : public EngineErrorOf<SortformerError, SortformerErrorCase> {
 public:
  static SortformerError modelLoadFailed(const std::string& message);
  static SortformerError preprocessorFailed(const std::string& message);
  static SortformerError inferenceFailed(const std::string& message);
  static SortformerError invalidState(const std::string& message);
  static SortformerError configurationError(const std::string& message);
  static SortformerError insufficientChunkLength(const std::string& message);
  static SortformerError insufficientPredsLength(const std::string& message);
  static SortformerError notInitialized();
  static SortformerError invalidAudioData();

  const std::string& message() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
