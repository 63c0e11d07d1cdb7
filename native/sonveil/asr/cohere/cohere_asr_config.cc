#include "sonveil/asr/cohere/cohere_asr_config.h"

namespace sonveil {

std::array<int64_t, 10> CohereAsrConfig::Language::promptSequence() const {
  using T = CohereAsrConfig::SpecialTokens;
  return {T::wordBoundary, T::startOfContext, T::startToken, T::emoUndefined, tokenId(), tokenId(),
          T::pnc,          T::noitn,          T::notimestamp, T::nodiarize};
}

CohereAsrError CohereAsrError::modelNotFound(const std::string& message) {
  return withText(Case::modelNotFound, Kind::modelNotFound, "modelNotFound", "Model not found: ", message);
}
CohereAsrError CohereAsrError::encodingFailed(const std::string& message) {
  return withText(Case::encodingFailed, Kind::inferenceFailed, "encodingFailed", "Encoding failed: ", message);
}
CohereAsrError CohereAsrError::decodingFailed(const std::string& message) {
  return withText(Case::decodingFailed, Kind::inferenceFailed, "decodingFailed", "Decoding failed: ", message);
}
CohereAsrError CohereAsrError::invalidInput(const std::string& message) {
  return withText(Case::invalidInput, Kind::invalidInput, "invalidInput", "Invalid input: ", message);
}
CohereAsrError CohereAsrError::generationFailed(const std::string& message) {
  return withText(Case::generationFailed, Kind::inferenceFailed, "generationFailed", "Generation failed: ", message);
}

}  // namespace sonveil
