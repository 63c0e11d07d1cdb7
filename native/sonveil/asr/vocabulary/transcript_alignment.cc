#include <unordered_set>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

namespace vu = vocab_unicode;

// The text cut into characters, with the byte offset of every boundary.
struct Characters {
  std::string_view text;
  std::vector<size_t> bounds;  // bounds[i] = byte offset of character i; bounds.back() = text size
  size_t count() const { return bounds.size() - 1; }
  std::string_view at(size_t i) const { return text.substr(bounds[i], bounds[i + 1] - bounds[i]); }
};

bool isOneOf(std::string_view character, std::initializer_list<char32_t> set) {
  size_t length = 0;
  const char32_t c = vu::scalarAt(character, 0, &length);
  if (length != character.size()) return false;
  for (char32_t member : set) {
    if (member == c) return true;
  }
  return false;
}

bool isLeadingQuotationWrapper(std::string_view c) {
  return isOneOf(c, {U'"', U'\u201C', U'\u00AB', U'\u2039', U'\u300C', U'\u300E'});
}

bool isTrailingWrapperOrPunctuation(std::string_view c) {
  return isOneOf(c, {U'"', U'\u201D', U'\u00BB', U'\u203A', U'\u300D', U'\u300F'}) ||
         isOneOf(c, {U'.', U',', U';', U'\u2026', U'\u3002', U'\u3001', U'\uFF1B'});
}

bool isTechnicalPunctuation(std::string_view c) {
  return isOneOf(c, {U'#', U'.', U'@', U'%', U'&', U'*', U'/', U'\\', U'_', U'-', U'`', U'\'', U'\u2019', U'^'});
}

bool isSafeLexicalBoundary(std::string_view character) {
  if (vu::characterIsLetterOrNumber(character) || isTechnicalPunctuation(character)) return true;
  bool symbol = false;
  for (char32_t c : vu::scalars(character)) {
    if (vu::isMathOrCurrencySymbol(c)) {
      symbol = true;
    } else if (!vu::isCombiningMark(c)) {
      return false;
    }
  }
  return symbol;
}

// The placed word without wrapping quotation marks and trailing sentence punctuation, when what
// is left begins and ends on a character that can belong to a word.
std::optional<IndexRange> lexicalUTF8Range(size_t start, size_t end, const Characters& chars) {
  while (start < end && isLeadingQuotationWrapper(chars.at(start))) ++start;
  if (start == end) return std::nullopt;
  while (isTrailingWrapperOrPunctuation(chars.at(end - 1))) {
    --end;
    if (end == start) return std::nullopt;
  }
  if (!isSafeLexicalBoundary(chars.at(start)) || !isSafeLexicalBoundary(chars.at(end - 1))) return std::nullopt;
  return IndexRange{static_cast<int64_t>(chars.bounds[start]), static_cast<int64_t>(chars.bounds[end])};
}

struct State {
  size_t wordIndex;
  size_t cursor;  // a character index
};

struct Frame {
  State state;
  size_t limit;
  std::optional<size_t> next;
  int64_t alignmentsAtEntry;
};

}  // namespace

std::vector<std::optional<IndexRange>> VocabularyRescorer::alignBaseWordsToUTF8Ranges(
    std::string_view baseText, const std::vector<std::string>& baseWords) {
  const size_t words = baseWords.size();
  std::vector<std::optional<IndexRange>> none(words);
  if (words == 0) return {};
  for (const auto& word : baseWords) {
    if (word.empty()) return none;
  }
  const Characters chars{baseText, vu::characterBoundaries(baseText)};
  const size_t n = chars.count();
  // Character index of every byte offset that is a boundary.
  std::vector<int64_t> characterAt(baseText.size() + 1, -1);
  for (size_t i = 0; i <= n; ++i) characterAt[chars.bounds[i]] = static_cast<int64_t>(i);

  // Dead states by (word index, byte offset): no complete alignment lies beyond them.
  std::unordered_set<uint64_t> dead;
  auto key = [&](const State& s) {
    return static_cast<uint64_t>(s.wordIndex) * (baseText.size() + 1) + chars.bounds[s.cursor];
  };
  int64_t count = 0;
  std::vector<std::pair<size_t, size_t>> path;
  std::vector<std::pair<size_t, size_t>> firstPath;
  std::vector<Frame> stack;
  auto makeFrame = [&](State state) {
    size_t limit = state.cursor;
    while (limit < n && !vu::characterIsLetterOrNumber(chars.at(limit))) ++limit;
    return Frame{state, limit, state.cursor, count};
  };
  stack.push_back(makeFrame({0, 0}));
  while (!stack.empty() && count < 2) {
    Frame& top = stack.back();
    if (top.state.wordIndex == words) {
      if (top.limit == n) {
        if (++count == 1) firstPath = path;
      }
      stack.pop_back();
      path.pop_back();
      continue;
    }
    if (!top.next || *top.next == n) {
      if (count == top.alignmentsAtEntry) dead.insert(key(top.state));
      stack.pop_back();
      if (!path.empty()) path.pop_back();
      continue;
    }
    const size_t s = *top.next;
    top.next = s < top.limit ? std::optional<size_t>(s + 1) : std::nullopt;
    const std::string& word = baseWords[top.state.wordIndex];
    const size_t from = chars.bounds[s];
    if (baseText.substr(from, word.size()) != word) continue;
    const int64_t endCharacter = characterAt[from + word.size()];
    if (endCharacter < 0) continue;  // the match ends inside a character
    const State after{top.state.wordIndex + 1, static_cast<size_t>(endCharacter)};
    if (dead.count(key(after))) continue;
    path.emplace_back(s, after.cursor);
    stack.push_back(makeFrame(after));
  }
  if (count != 1) return none;
  std::vector<std::optional<IndexRange>> ranges;
  ranges.reserve(words);
  for (const auto& [start, end] : firstPath) ranges.push_back(lexicalUTF8Range(start, end, chars));
  return ranges;
}

std::optional<std::string> VocabularyRescorer::substring(std::string_view text, IndexRange utf8Range) {
  if (utf8Range.lowerBound < 0 || utf8Range.upperBound > static_cast<int64_t>(text.size()) ||
      utf8Range.lowerBound > utf8Range.upperBound) {
    return std::nullopt;
  }
  const auto bounds = vu::characterBoundaries(text);
  auto onBoundary = [&](int64_t offset) {
    return std::binary_search(bounds.begin(), bounds.end(), static_cast<size_t>(offset));
  };
  if (!onBoundary(utf8Range.lowerBound) || !onBoundary(utf8Range.upperBound)) return std::nullopt;
  return std::string(text.substr(static_cast<size_t>(utf8Range.lowerBound), static_cast<size_t>(utf8Range.count())));
}

std::optional<IndexRange> VocabularyRescorer::candidateBaseTextUTF8Range(
    IndexRange wordRange, const std::vector<std::optional<IndexRange>>& alignedWordRanges, std::string_view baseText,
    std::string_view basePhrase) {
  if (wordRange.isEmpty() || wordRange.lowerBound < 0 ||
      static_cast<int64_t>(alignedWordRanges.size()) < wordRange.upperBound) {
    return std::nullopt;
  }
  for (int64_t i = wordRange.lowerBound; i < wordRange.upperBound; ++i) {
    if (!alignedWordRanges[static_cast<size_t>(i)]) return std::nullopt;
  }
  const IndexRange range{alignedWordRanges[static_cast<size_t>(wordRange.lowerBound)]->lowerBound,
                         alignedWordRanges[static_cast<size_t>(wordRange.upperBound - 1)]->upperBound};
  const auto text = substring(baseText, range);
  if (!text || normalizeForSimilarity(*text) != normalizeForSimilarity(basePhrase)) return std::nullopt;
  return range;
}

}  // namespace sonveil
