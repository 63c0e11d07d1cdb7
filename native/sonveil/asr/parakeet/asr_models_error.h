#pragma once

#include <filesystem>
#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Failures of loading a recognizer's model set (also thrown by the CTC model set).
class AsrModelsError : public platform::Error {
 public:
  enum class Case { modelNotFound, downloadFailed, loadingFailed, modelCompilationFailed };

  static AsrModelsError modelNotFound(const std::string& name, const std::filesystem::path& location);
  static AsrModelsError downloadFailed(const std::string& message);
  static AsrModelsError loadingFailed(const std::string& message);
  static AsrModelsError modelCompilationFailed(const std::string& message);

  Case errorCase() const { return case_; }
  // The message, or the file name of modelNotFound.
  const std::string& payload() const { return payload_; }

 private:
  AsrModelsError(Case c, std::string payload, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c), payload_(std::move(payload)) {}
  Case case_;
  std::string payload_;
};

}  // namespace sonveil
