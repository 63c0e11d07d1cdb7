#include "sonveil/asr/cohere/cohere_asr_config.h"

namespace sonveil {

std::array<int64_t, 10> CohereAsrConfig::Language::promptSequence() const {
  using T = CohereAsrConfig::SpecialTokens;
  return {T::wordBoundary, T::startOfContext, T::startToken, T::emoUndefined, tokenId(), tokenId(),
          T::pnc,          T::noitn,          T::notimestamp, T::nodiarize};
}

CohereAsrError::CohereAsrError(Case c, const char* caseName, const char* prefix, std::string message)
    : platform::Error(prefix + message, platform::caseForm(caseName, message)), case_(c), message_(std::move(message)) {}

CohereAsrError CohereAsrError::modelNotFound(const std::string& message) {
  return {Case::modelNotFound, "modelNotFound", "Model not found: ", message};
}
CohereAsrError CohereAsrError::encodingFailed(const std::string& message) {
  return {Case::encodingFailed, "encodingFailed", "Encoding failed: ", message};
}
CohereAsrError CohereAsrError::decodingFailed(const std::string& message) {
  return {Case::decodingFailed, "decodingFailed", "Decoding failed: ", message};
}
CohereAsrError CohereAsrError::invalidInput(const std::string& message) {
  return {Case::invalidInput, "invalidInput", "Invalid input: ", message};
}
CohereAsrError CohereAsrError::generationFailed(const std::string& message) {
  return {Case::generationFailed, "generationFailed", "Generation failed: ", message};
}

}  // namespace sonveil
