#include "sonveil/asr/multilingual/multilingual_stream_state.h"

#include "sonveil/asr/common/asr_constants.h"

namespace sonveil {

namespace {

// The text of one id: a language tag in brackets, else its decoded text; none when empty.
std::optional<std::string> tokenizerPiece(const NemotronMultilingualTokenizer& tokenizer, int64_t id) {
  const int64_t ids[] = {id};
  const NemotronMultilingualDecoded decoded = tokenizer.decode(ids);
  if (decoded.detectedLanguage) return "<" + *decoded.detectedLanguage + ">";
  if (decoded.text.empty()) return std::nullopt;
  return decoded.text;
}

}  // namespace

void MultilingualTranscript::record(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer,
                                    const std::set<int64_t>& langTagTokenIds) {
  tokenIds.push_back(token);
  if (!langTagTokenIds.count(token)) {
    const double start = ASRConstants::secondsPerEncoderFrame * static_cast<double>(absoluteFrameBase + frameInChunk);
    timings.push_back(TokenTiming{tokenizer.rawToken(token).value_or(""), token, start,
                                  start + ASRConstants::secondsPerEncoderFrame, 1.0f});
    return;
  }
  if (std::optional<std::string> piece = tokenizerPiece(tokenizer, token)) {
    if (!firstDetectedLanguage) firstDetectedLanguage = NemotronMultilingualTokenizer::stripAngleBrackets(*piece);
  }
}

}  // namespace sonveil
