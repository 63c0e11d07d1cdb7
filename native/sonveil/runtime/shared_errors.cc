#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using platform::caseForm;
using platform::describe;

ASRError ASRError::processingFailed(const std::string& t) {
  return {Case::processingFailed, "ASR processing failed: " + t, caseForm("processingFailed", t)};
}
ASRError ASRError::unsupportedPlatform(const std::string& t) {
  return {Case::unsupportedPlatform, t, caseForm("unsupportedPlatform", t)};
}
ASRError ASRError::streamingConversionFailed(const std::exception& e) {
  return {Case::streamingConversionFailed, "Streaming audio conversion failed: " + describe(e),
          caseForm("streamingConversionFailed", describe(e))};
}
ASRError ASRError::fileAccessFailed(const std::filesystem::path& file, const std::exception& e) {
  return {Case::fileAccessFailed,
          "Failed to access audio file at " + file.string() + ": " + describe(e),
          caseForm("fileAccessFailed", file.string(), describe(e))};
}
ASRError ASRError::encoderInstantiationFailed(const std::string& t) {
  return {Case::encoderInstantiationFailed, "Encoder ANE program failed to instantiate: " + t,
          caseForm("encoderInstantiationFailed", t)};
}
ASRError ASRError::notInitialized() {
  return {Case::notInitialized, "AsrManager not initialized. Call initialize() first.",
          "notInitialized"};
}
ASRError ASRError::invalidAudioData() {
  return {Case::invalidAudioData,
          "Invalid audio data provided. Must be at least 300ms of 16kHz audio.",
          "invalidAudioData"};
}
ASRError ASRError::modelLoadFailed() {
  return {Case::modelLoadFailed, "Failed to load Parakeet CoreML models.", "modelLoadFailed"};
}
ASRError ASRError::modelCompilationFailed() {
  return {Case::modelCompilationFailed,
          "CoreML model compilation failed after recovery attempts.", "modelCompilationFailed"};
}

DiarizerError DiarizerError::processingFailed(const std::string& t) {
  return {Case::processingFailed, "Processing failed: " + t, caseForm("processingFailed", t)};
}
DiarizerError DiarizerError::notInitialized() {
  return {Case::notInitialized, "Diarization system not initialized. Call initialize() first.",
          "notInitialized"};
}
DiarizerError DiarizerError::modelDownloadFailed() {
  return {Case::modelDownloadFailed, "Failed to download required models.",
          "modelDownloadFailed"};
}
DiarizerError DiarizerError::modelCompilationFailed() {
  return {Case::modelCompilationFailed, "Failed to compile CoreML models.",
          "modelCompilationFailed"};
}
DiarizerError DiarizerError::embeddingExtractionFailed() {
  return {Case::embeddingExtractionFailed, "Failed to extract speaker embedding from audio.",
          "embeddingExtractionFailed"};
}
DiarizerError DiarizerError::invalidAudioData() {
  return {Case::invalidAudioData, "Invalid audio data provided.", "invalidAudioData"};
}
DiarizerError DiarizerError::memoryAllocationFailed() {
  return {Case::memoryAllocationFailed, "Failed to allocate ANE-aligned memory.",
          "memoryAllocationFailed"};
}
DiarizerError DiarizerError::invalidArrayBounds() {
  return {Case::invalidArrayBounds, "Array bounds exceeded for zero-copy view.",
          "invalidArrayBounds"};
}

TTSError TTSError::downloadFailed(const std::string& t) {
  return {Case::downloadFailed, t, "Download failed: " + t, caseForm("downloadFailed", t)};
}
TTSError TTSError::corruptedModel(const std::string& n) {
  return {Case::corruptedModel, n, "Model " + n + " is corrupted", caseForm("corruptedModel", n)};
}
TTSError TTSError::modelNotFound(const std::string& n) {
  return {Case::modelNotFound, n, "Model " + n + " not found", caseForm("modelNotFound", n)};
}
TTSError TTSError::processingFailed(const std::string& t) {
  return {Case::processingFailed, t, "Processing failed: " + t, caseForm("processingFailed", t)};
}

}  // namespace sonveil
