#include "normwright/grammar/punct_respacer.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

namespace normwright::grammar::driver {
namespace {

constexpr char kAsciiMarks[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
static_assert(sizeof(kAsciiMarks) == 33);
constexpr int kAsciiCount = 32;

// The marks in the order of their passes: the ASCII ones, then the quotes, dashes and ellipsis of
// running text, which the grammars read as marks too and the joiner spaces alike.
constexpr std::string_view kTypographic[] = {"\u00ab", "\u00bb", "\u201c", "\u201d", "\u201e", "\u2018", "\u2019",
                                             "\u201a", "\u2039", "\u203a", "\u2013", "\u2014", "\u2026"};
static_assert(kAsciiCount + std::size(kTypographic) == PunctRespacer::kMarkCount);
static_assert(PunctRespacer::kMarkCount <= 64);  // a bit each in the assumptions

std::string_view markText(int m) {
  return m < kAsciiCount ? std::string_view(&kAsciiMarks[m], 1) : kTypographic[m - kAsciiCount];
}

int asciiMarkIndex(char c) {
  const char* at = c == '\0' ? nullptr : std::strchr(kAsciiMarks, c);
  return at == nullptr ? -1 : static_cast<int>(at - kAsciiMarks);
}

// The typographic mark whose bytes begin at `at`, or -1. Their first bytes are never inside
// another character, so a match is always a character of its own.
int typographicMarkAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead != 0xC2 && lead != 0xE2) return -1;
  for (size_t t = 0; t < std::size(kTypographic); ++t) {
    if (text.substr(at, kTypographic[t].size()) == kTypographic[t]) return kAsciiCount + static_cast<int>(t);
  }
  return -1;
}

// Which mark a character of the text is, or -1.
int markOf(std::string_view character) {
  if (character.size() == 1) return asciiMarkIndex(character[0]);
  const int m = character.size() <= 3 ? typographicMarkAt(character, 0) : -1;
  return m >= 0 && markText(m).size() == character.size() ? m : -1;
}

// The length of the character at `at` as the pass splits text: a well-formed UTF-8 sequence, or
// one byte.
size_t charLength(std::string_view text, size_t at) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  auto i = static_cast<int32_t>(at);
  UChar32 c;
  U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
  return c < 0 ? 1 : static_cast<size_t>(i) - at;
}

}  // namespace

PunctRespacer::Assumptions PunctRespacer::firstGuess(std::string_view input) {
  // Marks kept where the input has them are paired alike either way; marks the grammars drop
  // (in figures, times, amounts) make the counts differ, the common case in long texts.
  return {.equalMarks = 0, .fixedMarks = 0, .pairsAsQuote = input.find("``") != std::string_view::npos};
}

size_t PunctRespacer::mostAdded(std::string_view normalized) {
  size_t marks = 0;
  for (size_t at = 0; at < normalized.size(); ++at) {
    marks += asciiMarkIndex(normalized[at]) >= 0 || typographicMarkAt(normalized, at) >= 0 ? 1 : 0;
  }
  return 2 * marks;
}

PunctRespacer::PunctRespacer(std::string_view input, const Assumptions& assumptions)
    : input_(input), assumed_(assumptions), corrected_(assumptions) {
  if (input_.find("``") == std::string_view::npos) assumed_.pairsAsQuote = corrected_.pairsAsQuote = false;
  uint64_t counts[kMarkCount] = {};
  for (size_t at = 0; at < input_.size(); ++at) {
    if (const int m = asciiMarkIndex(input_[at]); m >= 0) {
      ++counts[m];
    } else if (const int t = typographicMarkAt(input_, at); t >= 0) {
      ++counts[t];
    }
  }
  if (assumed_.pairsAsQuote) {
    for (size_t at = 0; at < input_.size();) {
      if (input_[at] != '`') {
        ++at;
        continue;
      }
      size_t run = 0;
      while (at + run < input_.size() && input_[at + run] == '`') ++run;
      counts[asciiMarkIndex('"')] += run / 2;
      counts[asciiMarkIndex('`')] -= 2 * (run / 2);
      at += run;
    }
  }
  for (int m = 0; m < kMarkCount; ++m) {
    marks_[m].inCount = counts[m];
    marks_[m].absent = counts[m] == 0;
    marks_[m].decided = (assumed_.fixedMarks >> m) & 1u;
    marks_[m].equal = (assumed_.equalMarks >> m) & 1u;
  }
}

// --- the input as the pass reads it ----------------------------------------------------------

std::string_view PunctRespacer::charAt(size_t at, size_t& length) const {
  if (assumed_.pairsAsQuote && at + 1 < input_.size() && input_[at] == '`' && input_[at + 1] == '`') {
    length = 2;
    return "\"";
  }
  length = charLength(input_, at);
  return input_.substr(at, length);
}

std::string_view PunctRespacer::charBefore(size_t at) const {
  const char last = input_[at - 1];
  if (last == '`' && assumed_.pairsAsQuote) {
    // Pairs are read from the start of each run of backquotes.
    size_t run = 0;
    while (run < at && input_[at - 1 - run] == '`') ++run;
    return run % 2 == 0 ? std::string_view("\"") : input_.substr(at - 1, 1);
  }
  if ((static_cast<unsigned char>(last) & 0x80) == 0) return input_.substr(at - 1, 1);
  // A well-formed sequence ending here is a character of its own; any other byte stands alone.
  for (size_t length = 2; length <= 4 && length <= at; ++length) {
    if (charLength(input_, at - length) == length) return input_.substr(at - length, length);
  }
  return input_.substr(at - 1, 1);
}

// The next place at or after `from` (a character start) where the input holds mark `m`.
size_t PunctRespacer::findMark(int m, size_t from, size_t& length) const {
  if (m >= kAsciiCount) {
    length = markText(m).size();
    return input_.find(markText(m), from);
  }
  const char mark = kAsciiMarks[m];
  const bool viaPairs = assumed_.pairsAsQuote && (mark == '"' || mark == '`');
  while (from < input_.size()) {
    const void* hit = nullptr;
    if (!viaPairs) {
      hit = std::memchr(input_.data() + from, mark, input_.size() - from);
      if (hit == nullptr) return std::string_view::npos;
      length = 1;
      return static_cast<size_t>(static_cast<const char*>(hit) - input_.data());
    }
    const size_t quote = mark == '"' ? input_.find('"', from) : std::string_view::npos;
    const size_t tick = input_.find('`', from);
    if (quote != std::string_view::npos && quote < tick) {
      length = 1;
      return quote;
    }
    if (tick == std::string_view::npos) return std::string_view::npos;
    size_t run = 0;
    while (tick + run < input_.size() && input_[tick + run] == '`') ++run;
    if (mark == '"' && run >= 2) {
      length = 2;
      return tick;
    }
    if (mark == '`' && run % 2 == 1) {
      length = 1;
      return tick + run - 1;
    }
    from = tick + run;
  }
  return std::string_view::npos;
}

// --- the normalized text ---------------------------------------------------------------------

std::string_view PunctRespacer::elementChar(const Element& e) const { return {pending_.data() + e.begin, e.length}; }

bool PunctRespacer::elementIs(const Element& e, std::string_view text) const {
  if (e.cleared) return e.spaces == 1 && text == " ";
  if (e.spaces != 0 || e.length != text.size()) return false;
  return e.length == 1 ? pending_[e.begin] == text[0] : elementChar(e) == text;
}

bool PunctRespacer::elementIsSpace(const Element& e) const { return elementIs(e, " "); }

void PunctRespacer::push(std::string_view normalized, std::string& out) {
  pending_.append(normalized);
  // Split what is whole; a sequence cut off at the end waits for the rest.
  size_t at = elementsDone_;
  while (at < pending_.size()) {
    const auto lead = static_cast<unsigned char>(pending_[at]);
    if (pending_.size() - at < 4 && lead >= 0xC2 && lead <= 0xF4 && charLength(pending_, at) == 1) break;
    const size_t length = charLength(pending_, at);
    elements_.push_back({static_cast<uint32_t>(at), static_cast<uint8_t>(length)});
    at += length;
  }
  elementsDone_ = at;
  // Cut between two characters that are no mark, once the chunk is long enough.
  size_t first = 0;
  for (size_t i = 1; i < elements_.size(); ++i) {
    if (elements_[i].begin - elements_[first].begin < chunkBytes_) continue;
    if (markOf(elementChar(elements_[i - 1])) < 0 && markOf(elementChar(elements_[i])) < 0) {
      processChunk(first, i, false, out);
      first = i;
    }
  }
  drop(first);
}

void PunctRespacer::finish(std::string& out) {
  // What is left is split as the whole pass splits it.
  size_t at = elementsDone_;
  while (at < pending_.size()) {
    const size_t length = charLength(pending_, at);
    elements_.push_back({static_cast<uint32_t>(at), static_cast<uint8_t>(length)});
    at += length;
  }
  elementsDone_ = at;
  processChunk(0, elements_.size(), true, out);
  drop(elements_.size());

  if (sawBackquotePair_ && assumed_.pairsAsQuote) {
    held_ = false;
    corrected_.pairsAsQuote = false;
    return;
  }
  for (int m = 0; m < kMarkCount && held_; ++m) {
    const MarkState& s = marks_[m];
    if (s.absent) continue;
    const bool equal = s.inCount == s.outCount;
    // Either way pairs the same places unless a pairing's neighbours did not match.
    if (s.invalidSeen && equal != s.equal) {
      held_ = false;
      const uint64_t bit = uint64_t{1} << m;
      corrected_.fixedMarks |= bit;
      corrected_.equalMarks = equal ? (assumed_.equalMarks | bit) : (assumed_.equalMarks & ~bit);
    }
  }
}

void PunctRespacer::processChunk(size_t first, size_t end, bool last, std::string& out) {
  if (assumed_.pairsAsQuote) {
    for (size_t i = first + 1; i < end; ++i) {
      if (elementChar(elements_[i - 1]) == "`" && elementChar(elements_[i]) == "`") sawBackquotePair_ = true;
    }
  }
  if (!input_.empty()) {
    // How often each mark stands alone in the chunk; a pass that adds a space to one of a later
    // mark takes it off that mark's count.
    std::fill(std::begin(chunkCounts_), std::end(chunkCounts_), 0);
    for (size_t i = first; i < end; ++i) {
      if (const int m = markOf(elementChar(elements_[i])); m >= 0) ++chunkCounts_[m];
    }
    for (int m = 0; m < kMarkCount; ++m) passOver(m, first, end, last);
  }
  for (size_t i = first; i < end; ++i) {
    const Element& e = elements_[i];
    if (!e.cleared) out.append(elementChar(e));
    out.append(e.spaces, ' ');
  }
}

// The first `count` elements are done: they and their text go, the rest move to the front.
void PunctRespacer::drop(size_t count) {
  if (count == 0) return;
  const size_t consumed = count < elements_.size() ? elements_[count].begin : elementsDone_;
  pending_.erase(0, consumed);
  elements_.erase(elements_.begin(), elements_.begin() + static_cast<std::ptrdiff_t>(count));
  for (Element& e : elements_) e.begin -= static_cast<uint32_t>(consumed);
  elementsDone_ -= consumed;
}

// One mark's pass over the elements [0, end) of the current chunk, going on from where the
// previous chunk left it.
void PunctRespacer::passOver(int m, size_t first, size_t end, bool last) {
  MarkState& s = marks_[m];
  if (s.absent) return;
  const std::string_view p = markText(m);
  const uint64_t chunkCount = chunkCounts_[m];
  s.outCount += chunkCount;
  // Without the mark in the chunk its pass waits for the next one.
  if (s.done || chunkCount == 0) return;
  size_t outAt = first;
  size_t o = first;
  size_t oFoundFrom = std::string_view::npos;
  while (true) {
    size_t klen = 0;
    const size_t k = findMark(m, s.inAt, klen);
    if (k == std::string_view::npos) {
      s.done = true;
      return;
    }
    if (oFoundFrom != outAt) {
      o = outAt;
      while (o < end && !elementIs(elements_[o], p)) ++o;
      oFoundFrom = outAt;
    }
    if (o == end) {
      if (last) s.done = true;
      return;
    }
    // A chunk begins and ends with no mark: a mark's neighbours lie in its chunk, and the first
    // and last elements of a chunk are the text's own only where it begins or ends.
    const auto neighbours = [&](size_t at, size_t length, std::string_view& before, std::string_view& after) {
      size_t nextLength = 0;
      before = o > first && at > 0 ? charBefore(at) : std::string_view();
      after = o + 1 < end && at + length < input_.size() ? charAt(at + length, nextLength) : std::string_view();
      return (!before.empty() && elementIs(elements_[o - 1], before)) || (!after.empty() && elementIs(elements_[o + 1], after));
    };
    std::string_view before;
    std::string_view after;
    const bool valid = neighbours(k, klen, before, after);
    const bool hasBefore = !before.empty();
    const bool hasAfter = !after.empty();
    if (!valid && !s.decided) {
      // The first time it matters, guessed: paired in turn when every place so far was and the
      // input's next place would not suit this one better.
      uint64_t oIndex = s.outCount - chunkCount;
      for (size_t i = first; i < o; ++i) oIndex += elementIs(elements_[i], p) ? 1 : 0;
      size_t nextLength = 0;
      const size_t nextK = findMark(m, k + klen, nextLength);
      std::string_view b;
      std::string_view a;
      s.equal = oIndex == s.taken && (nextK == std::string_view::npos || !neighbours(nextK, nextLength, b, a));
      s.decided = true;
    }
    if (!valid) s.invalidSeen = true;
    ++s.taken;
    if (!s.equal && !valid) {
      s.inAt = k + klen;
      continue;
    }
    // A mark the result has inside a word ("dix-sept") that answers an input mark with another
    // character than a space beside it ("de -17") is the word's own, paired only because the
    // counts agree: no space goes into the word. ("a - b" read "a-b" gets its spaces back.)
    const auto wordCharacter = [&](const Element& e) {
      return !e.cleared && e.spaces == 0 && !elementIsSpace(e) && markOf(elementChar(e)) < 0;
    };
    // So is one that answers a spaced dash between numbers ("20 - 22 ans" read "vingt à
    // vingt-deux ans"): the input's mark was read as a word, the result's is a number word's.
    const auto digitNext = [&](size_t at, int step) {
      while (at < input_.size() && input_[at] == ' ') at += static_cast<size_t>(step);
      return at < input_.size() && input_[at] >= '0' && input_[at] <= '9';
    };
    const bool betweenNumbers = (k > 0 && digitNext(k - 1, -1)) || digitNext(k + klen, 1);
    const bool inWord = !valid && hasBefore && hasAfter && (before != " " || after != " " || betweenNumbers) &&
                        wordCharacter(elements_[o - 1]) && wordCharacter(elements_[o + 1]);
    // The quotes, dashes and ellipsis only take out the spaces the joiner put beside them; the
    // spaces the input has there are not added back ("a –b" read "a–b" stays so).
    const bool adds = m < kAsciiCount && !inWord;
    // A line break, a tab or a no-break space beside a mark keeps the space the reading has
    // there: taking it out would join the words on either side ("Weber,\nanbei" read
    // "Weber,anbei", "p.\u00a012" read "p.twelve").
    const auto apart = [](std::string_view c) {
      return c == " " || c == "\n" || c == "\t" || c == "\r" || c == "\u00a0" || c == "\u202f";
    };
    if (hasBefore) {
      Element& left = elements_[o - 1];
      if (elementIsSpace(left) && !apart(before)) {
        left.cleared = true;
        left.spaces = 0;
      } else if (adds && !elementIsSpace(left) && before == " ") {
        if (!left.cleared && left.spaces == 0) {
          if (const int r = markOf(elementChar(left)); r > m) --chunkCounts_[r];
        }
        ++left.spaces;
      }
    }
    if (hasAfter) {
      Element& right = elements_[o + 1];
      if (elementIsSpace(right) && !apart(after)) {
        right.cleared = true;
        right.spaces = 0;
      } else if (adds && !elementIsSpace(right) && after == " ") {
        ++elements_[o].spaces;
      }
    }
    outAt = o + 1;
    s.inAt = k + klen;
  }
}

}  // namespace normwright::grammar::driver
