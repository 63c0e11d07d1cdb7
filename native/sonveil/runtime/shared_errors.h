#pragma once

#include <exception>
#include <filesystem>
#include <string>

#include "platform/base/error.h"

namespace sonveil {

// Recognizers' error family.
class ASRError : public platform::Error {
 public:
  enum class Case {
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

  static ASRError processingFailed(const std::string& text);
  static ASRError unsupportedPlatform(const std::string& text);
  static ASRError streamingConversionFailed(const std::exception& error);
  static ASRError fileAccessFailed(const std::filesystem::path& file, const std::exception& error);
  static ASRError encoderInstantiationFailed(const std::string& text);
  static ASRError notInitialized();
  static ASRError invalidAudioData();
  static ASRError modelLoadFailed();
  static ASRError modelCompilationFailed();

  Case errorCase() const { return case_; }

 private:
  ASRError(Case c, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c) {}
  Case case_;
};

// Diarizers' error family (also the Neural-Engine array allocation failures).
class DiarizerError : public platform::Error {
 public:
  enum class Case {
    processingFailed,
    notInitialized,
    modelDownloadFailed,
    modelCompilationFailed,
    embeddingExtractionFailed,
    invalidAudioData,
    memoryAllocationFailed,
    invalidArrayBounds,
  };

  static DiarizerError processingFailed(const std::string& text);
  static DiarizerError notInitialized();
  static DiarizerError modelDownloadFailed();
  static DiarizerError modelCompilationFailed();
  static DiarizerError embeddingExtractionFailed();
  static DiarizerError invalidAudioData();
  static DiarizerError memoryAllocationFailed();
  static DiarizerError invalidArrayBounds();

  Case errorCase() const { return case_; }

 private:
  DiarizerError(Case c, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c) {}
  Case case_;
};

// Synthesizers' error family; every case holds one text.
class TTSError : public platform::Error {
 public:
  enum class Case { downloadFailed, corruptedModel, modelNotFound, processingFailed };

  static TTSError downloadFailed(const std::string& text);
  static TTSError corruptedModel(const std::string& name);
  static TTSError modelNotFound(const std::string& name);
  static TTSError processingFailed(const std::string& text);

  Case errorCase() const { return case_; }
  const std::string& payload() const { return payload_; }

 private:
  TTSError(Case c, std::string payload, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)),
        case_(c),
        payload_(std::move(payload)) {}
  Case case_;
  std::string payload_;
};

}  // namespace sonveil
