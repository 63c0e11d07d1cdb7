#pragma once

#include <exception>
#include <filesystem>
#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class ASRErrorCase {
  processingFailed,
  unsupportedPlatform,
  streamingConversionFailed,
  fileAccessFailed,
  encoderInstantiationFailed,
  notInitialized,
  invalidAudioData,
  modelLoadFailed,
  modelCompilationFailed,
};

// Recognizers' error family.
class ASRError : public EngineErrorOf<ASRError, ASRErrorCase> {
 public:
  static ASRError processingFailed(const std::string& text);
  static ASRError unsupportedPlatform(const std::string& text);
  static ASRError streamingConversionFailed(const std::exception& error);
  static ASRError fileAccessFailed(const std::filesystem::path& file, const std::exception& error);
  static ASRError encoderInstantiationFailed(const std::string& text);
  static ASRError notInitialized();
  static ASRError invalidAudioData();
  static ASRError modelLoadFailed();
  static ASRError modelCompilationFailed();

 private:
  using EngineErrorOf::EngineErrorOf;
};

enum class DiarizerErrorCase {
  processingFailed,
  notInitialized,
  modelDownloadFailed,
  modelCompilationFailed,
  embeddingExtractionFailed,
  invalidAudioData,
  memoryAllocationFailed,
  invalidArrayBounds,
};

// Diarizers' error family (also the Neural-Engine array allocation failures).
class DiarizerError : public EngineErrorOf<DiarizerError, DiarizerErrorCase> {
 public:
  static DiarizerError processingFailed(const std::string& text);
  static DiarizerError notInitialized();
  static DiarizerError modelDownloadFailed();
  static DiarizerError modelCompilationFailed();
  static DiarizerError embeddingExtractionFailed();
  static DiarizerError invalidAudioData();
  static DiarizerError memoryAllocationFailed();
  static DiarizerError invalidArrayBounds();

 private:
  using EngineErrorOf::EngineErrorOf;
};

enum class TTSErrorCase { downloadFailed, corruptedModel, modelNotFound, processingFailed };

// Synthesizers' error family; every case holds one text.
class TTSError : public EngineErrorOf<TTSError, TTSErrorCase> {
 public:
  static TTSError downloadFailed(const std::string& text);
  static TTSError corruptedModel(const std::string& name);
  static TTSError modelNotFound(const std::string& name);
  static TTSError processingFailed(const std::string& text);

  const std::string& payload() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
};

}  // namespace sonveil
