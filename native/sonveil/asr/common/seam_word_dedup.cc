#include <cmath>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/common/chunk_seam_merger.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

struct Word {
  ChunkTokens tokens;
  std::string core;
  int64_t startTimestamp = 0;
  bool endsSentence = false;
};

bool startsWord(std::string_view piece) {
  return piece.starts_with(ASRConstants::sentencePieceWordBoundary) || piece.starts_with(' ');
}

// The piece without its word-start mark or space.
std::string_view withoutWordStart(std::string_view piece) {
  if (piece.starts_with(ASRConstants::sentencePieceWordBoundary)) {
    return piece.substr(ASRConstants::sentencePieceWordBoundary.size());
  }
  if (piece.starts_with(' ')) return piece.substr(1);
  return piece;
}

bool isPunctuationOrBlank(char32_t c) { return unicode::isPunctuation(c) || unicode::isBlank(c); }

}  // namespace

ChunkTokens ChunkSeamMerger::collapseSeamWordDuplicates(const ChunkTokens& tokens,
                                                       const ParakeetVocabulary& vocabulary) const {
  if (vocabulary.empty() || tokens.size() < 2) return tokens;
  const auto overlapFrames = static_cast<int64_t>(std::round(overlapSeconds / ASRConstants::secondsPerEncoderFrame));

  std::vector<Word> words;
  std::vector<std::string> texts;
  for (const ChunkToken& t : tokens) {
    const auto found = vocabulary.find(t.token);
    const std::string_view piece = found != vocabulary.end() ? std::string_view(found->second) : std::string_view();
    if (words.empty() || startsWord(piece)) {
      words.push_back({{}, "", t.timestamp, false});
      texts.emplace_back();
    }
    words.back().tokens.push_back(t);
    texts.back() += withoutWordStart(piece);
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& text = texts[i];
    words[i].core = unicode::trimming(text, isPunctuationOrBlank);
    const char last = text.empty() ? '\0' : text.back();
    words[i].endsSentence = last == '.' || last == '?' || last == '!' || last == ':';
  }

  std::vector<bool> kept(words.size(), true);
  std::optional<size_t> prev;
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& b = words[i];
    bool duplicate = false;
    if (prev) {
      const Word& a = words[*prev];
      const std::u32string bScalars = unicode::scalars(b.core);
      duplicate = !a.core.empty() && !b.core.empty() && !unicode::canonicallyEquals(a.core, b.core) &&
                  unicode::canonicallyEquals(unicode::lowercased(a.core), unicode::lowercased(b.core)) &&
                  unicode::isLetter(bScalars.front()) && !a.endsSentence &&
                  b.startTimestamp - a.startTimestamp <= overlapFrames;
    }
    if (!duplicate) {
      prev = i;
      continue;
    }
    const bool bLower = unicode::canonicallyEquals(b.core, unicode::lowercased(b.core));
    const bool aLower = unicode::canonicallyEquals(words[*prev].core, unicode::lowercased(words[*prev].core));
    if (bLower && !aLower) {
      kept[*prev] = false;
      prev = i;
    } else {
      kept[i] = false;
    }
  }

  ChunkTokens result;
  for (size_t i = 0; i < words.size(); ++i) {
    if (kept[i]) result.insert(result.end(), words[i].tokens.begin(), words[i].tokens.end());
  }
  return result;
}

}  // namespace sonveil
