#include "sonveil/asr/multilingual/multilingual_stream_state.h"

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

std::optional<std::string> MultilingualTranscript::tokenizerPiece(const NemotronMultilingualTokenizer& tokenizer,
                                                                  int64_t id) {
  const int64_t ids[] = {id};
  const NemotronMultilingualDecoded decoded = tokenizer.decode(ids);
  if (decoded.detectedLanguage) return "<" + *decoded.detectedLanguage + ">";
  if (decoded.text.empty()) return std::nullopt;
  return decoded.text;
}

void MultilingualTranscript::record(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer,
                                    const std::set<int64_t>& langTagTokenIds) {
  tokenIds.push_back(token);
  if (!langTagTokenIds.count(token)) {
    appendTiming(token, frameInChunk, tokenizer, langTagTokenIds);
    return;
  }
  if (std::optional<std::string> piece = tokenizerPiece(tokenizer, token)) {
    if (!firstDetectedLanguage) firstDetectedLanguage = NemotronMultilingualTokenizer::stripAngleBrackets(*piece);
  }
}

void MultilingualTranscript::appendTiming(int64_t token, int64_t frameInChunk,
                                          const NemotronMultilingualTokenizer& tokenizer,
                                          const std::set<int64_t>& langTagTokenIds) {
  if (langTagTokenIds.count(token)) return;
  const double start = ASRConstants::secondsPerEncoderFrame * static_cast<double>(absoluteFrameBase + frameInChunk);
  timings.push_back(TokenTiming{tokenizer.rawToken(token).value_or(""), token, start,
                                start + ASRConstants::secondsPerEncoderFrame, 1.0f});
}

std::string MultilingualTranscript::tidyTerminalPunctuation(const std::string& text,
                                                           const std::optional<std::string>& language) {
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) return text;
  const std::vector<std::string> characters = unicode::characters(trimmed);
  std::string result = unicode::uppercased(characters.front());
  result.append(trimmed, characters.front().size(), std::string::npos);
  static const char* const kClosing[] = {".", "!", "?", "\u3002", "\uFF01", "\uFF1F", "\u2026"};
  for (const char* mark : kClosing) {
    if (characters.back() == mark) return result;
  }
  const bool cjk = language && (language->rfind("zh", 0) == 0 || language->rfind("ja", 0) == 0);
  result += cjk ? "\u3002" : ".";
  return result;
}

}  // namespace sonveil
