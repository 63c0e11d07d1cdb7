#pragma once

// Text steps shared by the two Chatterbox tokenizers, over the package's Unicode helpers (the
// byte-pair steps other engines use too are in tts/common/bpe_text.h).
// "Character" means a user-perceived character (grapheme cluster).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sonveil::chatterbox_text {

// The text with its first character upper-cased when that character is lower-case.
std::string capitalizingFirstLowercase(std::string_view text);
// Pieces between runs of White_Space joined by one space; no space at either end.
std::string collapsingWhiteSpace(std::string_view text);
std::string lastCharacter(std::string_view text);

using Replacement = std::pair<std::string_view, std::string_view>;
// The common part of both punctuation normalizations: the first character upper-cased when it
// is lower-case, white space collapsed, the replacements applied in order, trailing spaces cut.
std::string normalizePunctuation(std::string_view text, std::span<const Replacement> replacements);
// Whether the last character is one of `ends`.
bool endsWithAny(std::string_view text, std::span<const std::string_view> ends);

// One piece of text after added-token splitting: an added token's id or plain text.
struct Segment {
  std::variant<int64_t, std::string> value;
  static Segment added(int64_t id) { return {id}; }
  static Segment text(std::string t) { return {std::move(t)}; }
  bool isAdded() const { return std::holds_alternative<int64_t>(value); }
  int64_t id() const { return std::get<int64_t>(value); }
  const std::string& string() const { return std::get<std::string>(value); }
  bool operator==(const Segment&) const = default;
};

struct AddedToken {
  std::string content;
  int64_t id = 0;
  bool operator==(const AddedToken&) const = default;
};

// Longest content (in characters) first; equal lengths keep their order.
void sortLongestFirst(std::vector<AddedToken>& tokens);

// Cuts added tokens out of the text, trying them in list order at each character; with
// `onlyAtBracket` a token is tried only where the character is "[". Tokenizers keep an
// AddedTokenMatcher instead of rebuilding one per call.
std::vector<Segment> splitAddedTokens(std::string_view text, const std::vector<AddedToken>& tokens,
                                      bool onlyAtBracket);

}  // namespace sonveil::chatterbox_text
