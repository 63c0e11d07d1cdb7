#include "sonveil/tts/chatterbox/chatterbox_text.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>

#include "sonveil/tts/chatterbox/chatterbox_added_token_matcher.h"
#include "sonveil/tts/common/icu_utf8.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::chatterbox_text {

std::string capitalizingFirstLowercase(std::string_view text) {
  if (text.empty()) return std::string(text);
  const std::string first = unicode::characters(text).front();
  const std::u32string scalars = unicode::scalars(first);
  const bool lower = scalars.size() == 1
                         ? u_hasBinaryProperty(static_cast<UChar32>(scalars[0]), UCHAR_LOWERCASE)
                         : unicode::lowercased(first) == first && unicode::uppercased(first) != first;
  if (!lower) return std::string(text);
  return unicode::uppercased(first) + std::string(text.substr(first.size()));
}

std::string collapsingWhiteSpace(std::string_view text) {
  std::u32string out;
  std::u32string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    if (!out.empty()) out.push_back(U' ');
    out += piece;
    piece.clear();
  };
  for (char32_t c : unicode::scalars(text)) {
    if (unicode::isWhiteSpace(c)) {
      flush();
    } else {
      piece.push_back(c);
    }
  }
  flush();
  return unicode::utf8(out);
}

std::string lastCharacter(std::string_view text) {
  std::vector<std::string> chars = unicode::characters(text);
  return chars.empty() ? std::string() : chars.back();
}

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

std::string normalizePunctuation(std::string_view text, std::span<const Replacement> replacements) {
  std::string s = collapsingWhiteSpace(capitalizingFirstLowercase(text));
  for (const auto& [from, to] : replacements) s = unicode::replacingAll(std::move(s), from, to);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool endsWithAny(std::string_view text, std::span<const std::string_view> ends) {
  const std::string last = lastCharacter(text);
  return std::find(ends.begin(), ends.end(), last) != ends.end();
}

Regex::Regex(std::string_view pattern) : compiled_(std::make_unique<Compiled>()) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  compiled_->pattern.reset(icu::RegexPattern::compile(toIcu(pattern), 0, parseError, status));
  if (U_FAILURE(status)) throw std::runtime_error("bad regular expression: " + std::string(pattern));
}

Regex::~Regex() = default;

std::vector<std::string> Regex::matches(std::string_view text) const {
  std::vector<std::string> out;
  icu::UnicodeString s = toIcu(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(s, status));
  if (U_FAILURE(status)) throw std::runtime_error("regular expression matcher unavailable");
  while (m->find(status) && U_SUCCESS(status)) {
    int32_t start = m->start(status);
    int32_t end = m->end(status);
    if (U_FAILURE(status)) break;
    if (end > start) out.push_back(fromIcu(s.tempSubStringBetween(start, end)));
  }
  return out;
}

void sortLongestFirst(std::vector<AddedToken>& tokens) {
  std::vector<std::pair<std::size_t, AddedToken>> keyed;
  keyed.reserve(tokens.size());
  for (auto& t : tokens) keyed.emplace_back(unicode::characters(t.content).size(), std::move(t));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  tokens.clear();
  for (auto& [_, t] : keyed) tokens.push_back(std::move(t));
}

std::vector<Segment> splitAddedTokens(std::string_view text, const std::vector<AddedToken>& tokens,
                                      bool onlyAtBracket) {
  return AddedTokenMatcher(tokens).split(text, onlyAtBracket);
}

std::array<std::string, 256> byteCharacters() {
  std::array<std::string, 256> table;
  char32_t next = 0x100;
  for (int b = 0; b < 256; ++b) {
    const bool printable = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174 && b <= 255);
    const char32_t c = printable ? static_cast<char32_t>(b) : next++;
    table[static_cast<std::size_t>(b)] = unicode::utf8(std::u32string_view(&c, 1));
  }
  return table;
}

}  // namespace sonveil::chatterbox_text
