#include "sonveil/tts/chatterbox/chatterbox_text.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "sonveil/tts/chatterbox/chatterbox_added_token_matcher.h"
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

}  // namespace sonveil::chatterbox_text
