#include "sonveil/tts/pocket/pocket_tts_text.h"

#include <cmath>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/pocket/unicode_text.h"

namespace sonveil::PocketTtsSynthesizer {
namespace {

using unicode::characters;

std::string trimBlank(std::string_view text) { return pocket::trimScalars(text, unicode::isBlank); }

std::vector<std::string> splitAtSpaces(std::string_view text) { return pocket::splitOmittingEmpty(text, " "); }

int tokenCount(const SentencePieceTokenizer& tokenizer, std::string_view text) {
  return static_cast<int>(tokenizer.encode(text).size());
}

std::string joined(const std::vector<std::string>& words, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) out += ' ';
    out += words[i];
  }
  return out;
}

// Whether a candidate fits the token budget and, with a position, the cache.
struct Budget {
  const SentencePieceTokenizer& tokenizer;
  int maxTokens;
  std::optional<int> position;
  PocketTtsLanguage language;

  bool fitsNormalized(const std::string& normalized) const {
    const int n = tokenCount(tokenizer, normalized);
    if (n > maxTokens) return false;
    return !position || *position + n + estimateRequiredCacheFrames(normalized) <= PocketTtsConstants::kvCacheMaxLen;
  }
  bool fits(std::string_view candidate, bool isMidSentence = false) const {
    return fitsNormalized(normalizeText(candidate, isMidSentence, language).text);
  }
};

std::vector<std::string> splitAtMarks(std::string_view text, bool clauses, PocketTtsLanguage language) {
  const std::vector<std::string> chars = characters(text);
  const auto& abbreviationSet = language == PocketTtsLanguage::french24L ? frenchAbbreviations() : abbreviations();
  std::vector<std::string> out;
  std::string current;
  auto endPiece = [&] {
    std::string t = trimBlank(current);
    if (!t.empty()) out.push_back(std::move(t));
    current.clear();
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    const std::string& c = chars[i];
    current += c;
    const bool hasNext = i + 1 < chars.size();
    if (clauses) {
      if (c != "," && c != ";" && c != ":") continue;
      if (c == "," && i > 0 && hasNext && pocket::characterIsNumber(chars[i - 1]) &&
          pocket::characterIsNumber(chars[i + 1]))
        continue;  // a thousands separator such as 1,000
    } else {
      if (c != "." && c != "!" && c != "?") continue;
      if (c == ".") {
        std::vector<std::string> trimmed = characters(trimBlank(current));
        trimmed.pop_back();  // the period
        std::string rest;
        for (const std::string& g : trimmed) rest += g;
        std::vector<std::string> words = splitAtSpaces(rest);
        const std::string last = words.empty() ? rest : words.back();
        if (abbreviationSet.count(unicode::lowercased(last))) continue;
        if (characters(last).size() == 1 && pocket::characterIsUppercase(last)) continue;  // an initial
        if (hasNext && pocket::characterIsNumber(chars[i + 1])) continue;                // a decimal point
      }
    }
    endPiece();
  }
  endPiece();
  return out;
}

}  // namespace

bool TextChunk::operator==(const TextChunk& other) const {
  return isMidSentence == other.isMidSentence && unicode::canonicallyEquals(text, other.text);
}

const std::unordered_set<std::string>& abbreviations() {
  static const std::unordered_set<std::string> set{
      "dr",  "mr",  "mrs",  "ms",   "prof", "sr",     "jr",  "st",  "vs",  "etc", "inc",  "ltd",
      "co",  "corp", "dept", "univ", "govt", "approx", "avg", "est", "gen", "gov", "hon",  "sgt",
      "cpl", "pvt", "capt", "lt",   "col",  "maj",    "cmdr", "adm", "rev", "sen", "rep"};
  return set;
}

const std::unordered_set<std::string>& frenchAbbreviations() {
  static const std::unordered_set<std::string> set{
      "m",   "mm",  "mme", "mmes", "mlle", "mlles", "mtre", "mtres", "dr",  "drs",  "pr", "prs",  "me",
      "mes", "st",  "ste", "sts",  "stes", "etc",   "cf",   "ibid",  "op",  "cit",  "ndlr", "nb", "p",
      "pp",  "vol", "chap", "tome", "fig", "av",    "bd",   "bld",   "rte", "no",   "nos"};
  return set;
}

int effectiveMaxTokensPerChunk(int requested, int voiceCachePosition) {
  if (requested < 1) throw PocketTTSError::processingFailed("PocketTTS maxTokensPerChunk must be greater than zero");
  if (voiceCachePosition < 0)
    throw PocketTTSError::processingFailed("PocketTTS voice cache position cannot be negative");
  if (voiceCachePosition > PocketTtsConstants::kvCacheMaxLen - 2)
    throw PocketTTSError::processingFailed("PocketTTS voice conditioning uses " + std::to_string(voiceCachePosition) +
                                           " of 512 cache positions, leaving too little room for generation");
  return std::min(requested, PocketTtsConstants::kvCacheMaxLen - 1 - voiceCachePosition);
}

std::string cleanUpText(std::string_view text, PocketTtsLanguage language) {
  std::u32string s = pocket::decodeUtf8(pocket::trimScalars(text, pocket::isBlankOrNewline));
  for (char32_t& c : s) {
    if (c == 0x2018 || c == 0x2019) c = U'\'';
    else if (c == 0x201C || c == 0x201D) c = U'"';
  }
  if (language == PocketTtsLanguage::french24L) {
    for (char32_t& c : s) {
      if (c == 0x00AB || c == 0x00BB) c = U'"';
      else if (c == 0x00A0 || c == 0x202F) c = U' ';
    }
  }
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (pocket::isRegexSpace(s[i])) {
      out.push_back(U' ');
      while (i < s.size() && pocket::isRegexSpace(s[i])) ++i;
    } else {
      out.push_back(s[i++]);
    }
  }
  return pocket::encodeUtf8(out);
}

NormalizedText normalizeText(std::string_view text, bool isMidSentence, PocketTtsLanguage language) {
  std::string cleaned = cleanUpText(text, language);
  if (isMidSentence) return {std::move(cleaned), PocketTtsConstants::longTextExtraFrames};
  std::vector<std::string> chars = characters(cleaned);
  while (!chars.empty() && (chars.back() == "," || chars.back() == ";" || chars.back() == ":")) chars.pop_back();
  std::string s;
  for (const std::string& g : chars) s += g;
  chars = characters(trimBlank(s));
  if (!chars.empty() && pocket::characterIsLetter(chars.front())) chars.front() = unicode::uppercased(chars.front());
  if (!chars.empty() && chars.back() != "." && chars.back() != "!" && chars.back() != "?") chars.push_back(".");
  s.clear();
  for (const std::string& g : chars) s += g;
  if (static_cast<int>(splitAtSpaces(s).size()) < PocketTtsConstants::shortTextWordThreshold)
    return {std::string(8, ' ') + s, PocketTtsConstants::shortTextPadFrames};
  return {std::move(s), PocketTtsConstants::longTextExtraFrames};
}

int estimateRequiredCacheFrames(std::string_view text) {
  size_t words = 0;
  bool inWord = false;
  for (const std::string& g : characters(text)) {
    if (pocket::characterIsWhitespace(g)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++words;
    }
  }
  const double frameRate = static_cast<double>(PocketTtsConstants::audioSampleRate) / PocketTtsConstants::samplesPerFrame;
  return static_cast<int>(std::ceil((0.5 * static_cast<double>(words) + 2.0) * frameRate));
}

int estimateMaxFrames(std::string_view text) {
  const double frameRate = static_cast<double>(PocketTtsConstants::audioSampleRate) / PocketTtsConstants::samplesPerFrame;
  return static_cast<int>((static_cast<double>(splitAtSpaces(text).size()) + 2.0) * frameRate);
}

std::vector<std::string> splitSentences(std::string_view text, PocketTtsLanguage language) {
  return splitAtMarks(text, false, language);
}

std::vector<std::string> splitAtClauseBoundaries(std::string_view text) {
  return splitAtMarks(text, true, PocketTtsLanguage::english);
}

std::vector<std::string> splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                               int maxTokens, std::optional<int> voiceCachePosition,
                                               PocketTtsLanguage language) {
  const Budget budget{tokenizer, maxTokens, voiceCachePosition, language};
  const std::vector<std::string> words = splitAtSpaces(text);
  if (words.size() < 2) return {std::string(text)};
  std::vector<std::vector<std::string>> pieces;
  std::vector<std::string> current;
  for (const std::string& word : words) {
    std::vector<std::string> candidate = current;
    candidate.push_back(word);
    if (budget.fits(joined(candidate, 0, candidate.size()))) {
      current = std::move(candidate);
    } else if (!current.empty()) {
      pieces.push_back(std::move(current));
      current = {word};
    } else {
      current.push_back(word);  // a single word over the limit is a piece of its own
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  // A lone last word borrows the previous piece's last word when both still fit.
  if (pieces.size() >= 2 && pieces.back().size() == 1 && pieces[pieces.size() - 2].size() >= 2) {
    std::vector<std::string> before = pieces[pieces.size() - 2];
    std::vector<std::string> last = pieces.back();
    last.insert(last.begin(), before.back());
    before.pop_back();
    if (budget.fits(joined(before, 0, before.size())) && budget.fits(joined(last, 0, last.size()))) {
      pieces[pieces.size() - 2] = std::move(before);
      pieces.back() = std::move(last);
    }
  }
  std::vector<std::string> out;
  for (const auto& piece : pieces) out.push_back(joined(piece, 0, piece.size()));
  return out;
}

std::vector<std::string> splitOversizedSentence(std::string_view sentence, const SentencePieceTokenizer& tokenizer,
                                                int maxTokens, std::optional<int> voiceCachePosition,
                                                PocketTtsLanguage language) {
  const Budget budget{tokenizer, maxTokens, voiceCachePosition, language};
  std::vector<std::string> out;
  std::string current;
  for (const std::string& clause : splitAtClauseBoundaries(sentence)) {
    std::string candidate = current.empty() ? clause : current + " " + clause;
    if (budget.fits(candidate)) {
      current = std::move(candidate);
      continue;
    }
    if (!current.empty()) out.push_back(current);
    if (budget.fits(clause)) {
      current = clause;
    } else {
      for (std::string& piece : splitAtWordBoundaries(clause, tokenizer, maxTokens, voiceCachePosition, language))
        out.push_back(std::move(piece));
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(current);
  if (out.empty()) out.emplace_back(sentence);
  return out;
}

std::vector<TextChunk> chunkTextWithMetadata(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                             int maxTokens, std::optional<int> preferredMaxTokens,
                                             std::optional<int> voiceCachePosition, PocketTtsLanguage language) {
  const Budget budget{tokenizer, maxTokens, voiceCachePosition, language};
  const int preferred = std::min(preferredMaxTokens.value_or(maxTokens), maxTokens);
  const std::string cleaned = cleanUpText(text, language);
  if (tokenCount(tokenizer, cleaned) <= preferred && budget.fits(cleaned)) return {{cleaned, false}};

  std::vector<TextChunk> chunks;
  for (const std::string& sentence : splitSentences(cleaned, language)) {
    if (budget.fits(sentence)) {
      chunks.push_back({sentence, false});
      continue;
    }
    bool first = true;
    for (std::string& piece : splitOversizedSentence(sentence, tokenizer, maxTokens, voiceCachePosition, language)) {
      chunks.push_back({std::move(piece), !first});
      first = false;
    }
  }
  if (chunks.empty()) return {{cleaned, false}};

  std::vector<TextChunk> merged;
  TextChunk current = chunks.front();
  for (size_t i = 1; i < chunks.size(); ++i) {
    const TextChunk& next = chunks[i];
    if (next.isMidSentence == current.isMidSentence) {
      std::string candidate = current.text + " " + next.text;
      if (tokenCount(tokenizer, candidate) <= preferred &&
          budget.fitsNormalized(normalizeText(candidate, current.isMidSentence, language).text)) {
        current.text = std::move(candidate);
        continue;
      }
    }
    merged.push_back(std::move(current));
    current = next;
  }
  merged.push_back(std::move(current));
  return merged;
}

}  // namespace sonveil::PocketTtsSynthesizer
