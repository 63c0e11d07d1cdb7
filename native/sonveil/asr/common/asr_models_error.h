#pragma once

#include <filesystem>
#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class AsrModelsErrorCase { modelNotFound, downloadFailed, loadingFailed, modelCompilationFailed };

// Failures of loading a recognizer's model set (also thrown by the CTC model set).
class AsrModelsError : public EngineErrorOf<AsrModelsError, AsrModelsErrorCase> {
 public:
  static AsrModelsError modelNotFound(const std::string& name, const std::filesystem::path& location);
  static AsrModelsError downloadFailed(const std::string& message);
  static AsrModelsError loadingFailed(const std::string& message);
  static AsrModelsError modelCompilationFailed(const std::string& message);

  // The message, or the file name of modelNotFound.
  const std::string& payload() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
