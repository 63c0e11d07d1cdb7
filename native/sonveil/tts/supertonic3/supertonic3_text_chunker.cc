#include "sonveil/tts/supertonic3/supertonic3_text_chunker.h"

#include <array>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/supertonic3/supertonic3_text_chunker_internal.h"
#include "sonveil/tts/frontend/ssml/icu_regex.h"

namespace sonveil::Supertonic3TextChunker {
namespace {

constexpr std::array<std::string_view, 21> kAbbreviations{
    "Dr.",  "Mr.",   "Mrs.", "Ms.", "Prof.", "Sr.",  "Jr.", "St.",  "Ave.", "Rd.",  "Blvd.",
    "Dept.", "Inc.", "Ltd.", "Co.", "Corp.", "etc.", "vs.", "i.e.", "e.g.", "Ph.D."};

int64_t length(std::string_view text) { return static_cast<int64_t>(unicode::characters(text).size()); }

std::string trimmed(std::string_view text) { return unicode::trimmingWhiteSpace(text); }

bool isWhitespaceCharacter(const std::string& character) {
  const std::u32string s = unicode::scalars(character);
  return !s.empty() && unicode::isWhiteSpace(s.front());
}

// Pieces between the characters for which `separator` holds (the separators dropped).
template <typename Separator>
std::vector<std::string> splitCharacters(std::string_view text, Separator separator) {
  std::vector<std::string> pieces(1);
  for (auto& character : unicode::characters(text)) {
    if (separator(character)) {
      pieces.emplace_back();
    } else {
      pieces.back() += character;
    }
  }
  return pieces;
}

// Joins `pieces` greedily with `joiner` while the join stays within maxLen; an over-long piece
// goes to `overLong` instead.
template <typename OverLong>
void pack(const std::vector<std::string>& pieces, std::string_view joiner, int64_t maxLen,
          std::vector<std::string>& chunks, OverLong overLong) {
  std::string current;
  const auto joinerLength = static_cast<int64_t>(joiner.size());
  for (const auto& raw : pieces) {
    std::string piece = trimmed(raw);
    if (piece.empty()) continue;
    const int64_t pieceLength = length(piece);
    if (pieceLength > maxLen) {
      std::string rest = trimmed(current);
      if (!rest.empty()) chunks.push_back(std::move(rest));
      overLong(piece);
      current.clear();
      continue;
    }
    if (!current.empty() && length(current) + pieceLength + joinerLength > maxLen) {
      chunks.push_back(current);
      current.clear();
    }
    current = current.empty() ? piece : current + std::string(joiner) + piece;
  }
  std::string rest = trimmed(current);
  if (!rest.empty()) chunks.push_back(std::move(rest));
}

void packWords(const std::string& text, int64_t maxLen, std::vector<std::string>& chunks) {
  std::string current;
  for (auto& word : splitCharacters(text, isWhitespaceCharacter)) {
    if (word.empty()) continue;
    if (!current.empty() && length(current) + length(word) + 1 > maxLen) {
      chunks.push_back(current);
      current.clear();
    }
    current = current.empty() ? word : current + " " + word;
  }
  std::string rest = trimmed(current);
  if (!rest.empty()) chunks.push_back(std::move(rest));
}

void packCommas(const std::string& text, int64_t maxLen, std::vector<std::string>& chunks) {
  const auto pieces = splitCharacters(text, [](const std::string& c) { return c == ","; });
  pack(pieces, ", ", maxLen, chunks, [&](const std::string& piece) { packWords(piece, maxLen, chunks); });
}

void packSentences(const std::string& text, int64_t maxLen, std::vector<std::string>& chunks) {
  pack(splitSentences(text), " ", maxLen, chunks,
       [&](const std::string& sentence) { packCommas(sentence, maxLen, chunks); });
}

}  // namespace

std::vector<std::string> splitParagraphs(std::string_view text) {
  static const regex::Regex blankLine("\\n\\s*\\n");
  std::vector<std::string> out;
  size_t cursor = 0;
  for (const auto& match : blankLine.matches(text)) {
    out.emplace_back(text.substr(cursor, match[0].begin - cursor));
    cursor = match[0].end;
  }
  if (cursor < text.size()) out.emplace_back(text.substr(cursor));
  if (out.empty()) out.emplace_back(text);
  return out;
}

std::vector<std::string> splitSentences(std::string_view text) {
  static const regex::Regex sentenceEnd("([.!?])\\s+");
  const auto matches = sentenceEnd.matches(text);
  if (matches.empty()) return {std::string(text)};
  std::vector<std::string> out;
  size_t cursor = 0;
  for (const auto& match : matches) {
    std::string candidate = unicode::trimmingBlanks(text.substr(cursor, match[0].begin - cursor));
    candidate += text.substr(match[0].begin, 1);  // the punctuation mark (ASCII)
    bool abbreviation = false;
    for (auto a : kAbbreviations) abbreviation = abbreviation || candidate.ends_with(a);
    if (abbreviation) continue;
    out.emplace_back(text.substr(cursor, match[0].end - cursor));
    cursor = match[0].end;
  }
  if (cursor < text.size()) out.emplace_back(text.substr(cursor));
  if (out.empty()) out.emplace_back(text);
  return out;
}

std::vector<std::string> chunk(std::string_view raw, int64_t maxLen) {
  const std::string text = trimmed(unicode::validUtf8(raw));
  if (text.empty()) return {};
  std::vector<std::string> chunks;
  for (const auto& paragraph : splitParagraphs(text)) {
    std::string p = trimmed(paragraph);
    if (p.empty()) continue;
    if (length(p) > maxLen) {
      packSentences(p, maxLen, chunks);
    } else {
      chunks.push_back(std::move(p));
    }
  }
  return chunks;
}

}  // namespace sonveil::Supertonic3TextChunker
