#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

using platform::caseForm;
using platform::describe;
using Kind = EngineErrorKind;

ASRError ASRError::processingFailed(const std::string& t) {
  return withText(Case::processingFailed, Kind::inferenceFailed, "processingFailed", "ASR processing failed: ", t);
}
ASRError ASRError::unsupportedPlatform(const std::string& t) {
  return withText(Case::unsupportedPlatform, Kind::unsupported, "unsupportedPlatform", "", t);
}
ASRError ASRError::streamingConversionFailed(const std::exception& e) {
  return withText(Case::streamingConversionFailed, Kind::invalidInput, "streamingConversionFailed",
                  "Streaming audio conversion failed: ", describe(e));
}
ASRError ASRError::fileAccessFailed(const std::filesystem::path& file, const std::exception& e) {
  return withTexts(Case::fileAccessFailed, Kind::invalidInput, "fileAccessFailed",
                   "Failed to access audio file at " + file.string() + ": " + describe(e), file.string(), describe(e));
}
ASRError ASRError::encoderInstantiationFailed(const std::string& t) {
  return withText(Case::encoderInstantiationFailed, Kind::modelLoadFailed, "encoderInstantiationFailed",
                  "Encoder ANE program failed to instantiate: ", t);
}
ASRError ASRError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "AsrManager not initialized. Call initialize() first.");
}
ASRError ASRError::invalidAudioData() {
  return bare(Case::invalidAudioData, Kind::invalidInput, "invalidAudioData",
              "Invalid audio data provided. Must be at least 300ms of 16kHz audio.");
}
ASRError ASRError::modelLoadFailed() {
  return bare(Case::modelLoadFailed, Kind::modelLoadFailed, "modelLoadFailed",
              "Failed to load Parakeet CoreML models.");
}
ASRError ASRError::modelCompilationFailed() {
  return bare(Case::modelCompilationFailed, Kind::modelLoadFailed, "modelCompilationFailed",
              "CoreML model compilation failed after recovery attempts.");
}

DiarizerError DiarizerError::processingFailed(const std::string& t) {
  return withText(Case::processingFailed, Kind::inferenceFailed, "processingFailed", "Processing failed: ", t);
}
DiarizerError DiarizerError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "Diarization system not initialized. Call initialize() first.");
}
DiarizerError DiarizerError::modelDownloadFailed() {
  return bare(Case::modelDownloadFailed, Kind::downloadFailed, "modelDownloadFailed",
              "Failed to download required models.");
}
DiarizerError DiarizerError::modelCompilationFailed() {
  return bare(Case::modelCompilationFailed, Kind::modelLoadFailed, "modelCompilationFailed",
              "Failed to compile CoreML models.");
}
DiarizerError DiarizerError::embeddingExtractionFailed() {
  return bare(Case::embeddingExtractionFailed, Kind::inferenceFailed, "embeddingExtractionFailed",
              "Failed to extract speaker embedding from audio.");
}
DiarizerError DiarizerError::invalidAudioData() {
  return bare(Case::invalidAudioData, Kind::invalidInput, "invalidAudioData", "Invalid audio data provided.");
}
DiarizerError DiarizerError::memoryAllocationFailed() {
  return bare(Case::memoryAllocationFailed, Kind::inferenceFailed, "memoryAllocationFailed",
              "Failed to allocate ANE-aligned memory.");
}
DiarizerError DiarizerError::invalidArrayBounds() {
  return bare(Case::invalidArrayBounds, Kind::invalidInput, "invalidArrayBounds",
              "Array bounds exceeded for zero-copy view.");
}

TTSError TTSError::downloadFailed(const std::string& t) {
  return withText(Case::downloadFailed, Kind::downloadFailed, "downloadFailed", "Download failed: ", t);
}
TTSError TTSError::corruptedModel(const std::string& n) {
  return TTSError(Case::corruptedModel, Kind::modelLoadFailed, "Model " + n + " is corrupted",
                  caseForm("corruptedModel", n), n);
}
TTSError TTSError::modelNotFound(const std::string& n) {
  return TTSError(Case::modelNotFound, Kind::modelNotFound, "Model " + n + " not found", caseForm("modelNotFound", n),
                  n);
}
TTSError TTSError::processingFailed(const std::string& t) {
  return withText(Case::processingFailed, Kind::inferenceFailed, "processingFailed", "Processing failed: ", t);
}

}  // namespace sonveil
