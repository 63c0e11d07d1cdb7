#include "sonveil/asr/common/asr_constants.h"

#include <cmath>

namespace sonveil {

const std::vector<int64_t>& ASRConstants::punctuationTokens() {
  static const std::vector<int64_t> value{7883, 7956, 8020};
  return value;
}

const std::unordered_set<int64_t>& ASRConstants::punctuationTokenSet() {
  static const std::unordered_set<int64_t> value(punctuationTokens().begin(), punctuationTokens().end());
  return value;
}

const std::set<std::string>& ASRConstants::sentenceFinalPunctuation() {
  static const std::set<std::string> value{".", "?", "!", "\u3002", "\uFF1F", "\uFF01"};
  return value;
}

int64_t ASRConstants::calculateEncoderFrames(int64_t samples) {
  return static_cast<int64_t>(std::ceil(static_cast<double>(samples) / static_cast<double>(samplesPerEncoderFrame)));
}

int64_t ASRConstants::minimumRequiredSamples(int64_t rate) {
  return static_cast<int64_t>(static_cast<double>(rate) * minimumAudioDurationSeconds);
}

std::unordered_set<int64_t> ASRConstants::punctuationTokenIds(const ParakeetVocabulary& vocabulary) {
  std::unordered_set<int64_t> ids;
  for (const auto& [id, piece] : vocabulary) {
    std::string_view rest = piece;
    if (rest.starts_with(sentencePieceWordBoundary)) {
      rest.remove_prefix(sentencePieceWordBoundary.size());
    } else if (rest.starts_with(' ')) {
      rest.remove_prefix(1);
    }
    if (sentenceFinalPunctuation().count(std::string(rest))) ids.insert(id);
  }
  return ids;
}

std::string replacingWordBoundaryMarks(std::string_view text, std::string_view replacement) {
  const std::string_view mark = ASRConstants::sentencePieceWordBoundary;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, mark.size()) == mark) {
      out += replacement;
      i += mark.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace sonveil
