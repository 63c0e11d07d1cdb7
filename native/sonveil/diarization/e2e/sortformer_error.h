#pragma once

#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Errors of every Sortformer component, live and whole-file.
class SortformerError : public platform::Error {
 public:
  enum class Case {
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

  static SortformerError modelLoadFailed(const std::string& message);
  static SortformerError preprocessorFailed(const std::string& message);
  static SortformerError inferenceFailed(const std::string& message);
  static SortformerError invalidState(const std::string& message);
  static SortformerError configurationError(const std::string& message);
  static SortformerError insufficientChunkLength(const std::string& message);
  static SortformerError insufficientPredsLength(const std::string& message);
  static SortformerError notInitialized();
  static SortformerError invalidAudioData();

  Case errorCase() const { return case_; }
  const std::string& message() const { return message_; }

 private:
  SortformerError(Case c, std::string message, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c), message_(std::move(message)) {}
  static SortformerError withMessage(Case c, const char* name, const char* prefix, const std::string& message);
  Case case_;
  std::string message_;
};

}  // namespace sonveil
