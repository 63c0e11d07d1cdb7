#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_added_token_matcher.h"
#include "sonveil/tts/chatterbox/chatterbox_text.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::chatterbox_text {
namespace {
namespace chatterbox_added_token_matcher_test {

// The plain form of added-token splitting: every token tried in list order at every character.
std::vector<Segment> referenceSplit(std::string_view text, const std::vector<AddedToken>& tokens, bool onlyAtBracket) {
  const auto chars = unicode::characters(text);
  std::vector<Segment> out;
  std::string pending;
  std::size_t i = 0;
  while (i < chars.size()) {
    bool matched = false;
    if (!onlyAtBracket || chars[i] == "[") {
      for (const auto& t : tokens) {
        const auto tc = unicode::characters(t.content);
        if (tc.empty() || i + tc.size() > chars.size()) continue;
        if (!std::equal(tc.begin(), tc.end(), chars.begin() + static_cast<std::ptrdiff_t>(i))) continue;
        if (!pending.empty()) out.push_back(Segment::text(std::move(pending)));
        pending.clear();
        out.push_back(Segment::added(t.id));
        i += tc.size();
        matched = true;
        break;
      }
    }
    if (!matched) pending += chars[i++];
  }
  if (!pending.empty()) out.push_back(Segment::text(std::move(pending)));
  return out;
}

std::vector<AddedToken> randomTokens(std::mt19937& rng, const std::vector<std::string>& alphabet) {
  std::vector<AddedToken> tokens;
  const std::size_t count = rng() % 9;
  for (std::size_t k = 0; k < count; ++k) {
    std::string content;
    const std::size_t length = rng() % 5;  // zero makes an empty token, which never matches
    for (std::size_t c = 0; c < length; ++c) content += alphabet[rng() % alphabet.size()];
    tokens.push_back({content, static_cast<int64_t>(k)});
  }
  if (count > 2 && rng() % 3 == 0) tokens.push_back({tokens[0].content, 99});  // a repeated content
  return tokens;
}

TEST(ChatterboxAddedTokens, AgreeWithTryingEveryTokenInListOrder) {
  // "e" plus the combining accent is one character, so a token "e" never matches inside it.
  const std::vector<std::string> alphabet = {"[", "]", "a", "b", "e", "e\u0301", "\u0301"};
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::vector<AddedToken> tokens = randomTokens(rng, alphabet);
    if (round % 2 == 0) sortLongestFirst(tokens);  // the tokenizers' order; the other half keeps file order
    const AddedTokenMatcher matcher(tokens);
    std::string text;
    const std::size_t length = rng() % 40;
    for (std::size_t c = 0; c < length; ++c) text += alphabet[rng() % alphabet.size()];
    for (bool onlyAtBracket : {false, true}) {
      ASSERT_EQ(matcher.split(text, onlyAtBracket), referenceSplit(text, tokens, onlyAtBracket))
          << "round " << round << " text " << text << " onlyAtBracket " << onlyAtBracket;
    }
  }
}

TEST(ChatterboxAddedTokens, Table) {
  struct Case {
    std::string text;
    std::vector<AddedToken> tokens;
    bool onlyAtBracket;
    std::vector<Segment> segments;
  };
  const std::vector<Case> cases = {
      {"", {{"[a]", 1}}, false, {}},
      {"x[a]y", {{"[a]", 1}}, true, {Segment::text("x"), Segment::added(1), Segment::text("y")}},
      {"xa]y", {{"a]", 1}}, true, {Segment::text("xa]y")}},  // not at a bracket
      {"xa]y", {{"a]", 1}}, false, {Segment::text("x"), Segment::added(1), Segment::text("y")}},
      {"[ab]", {{"[a", 1}, {"[ab]", 2}}, false, {Segment::added(1), Segment::text("b]")}},  // list order, not length
      {"abab", {{"ab", 1}, {"ab", 2}}, false, {Segment::added(1), Segment::added(1)}},  // first listed of one content
      {"aaa", {{"aa", 1}}, false, {Segment::added(1), Segment::text("a")}},
      {"a", {{"", 1}}, false, {Segment::text("a")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddedTokenMatcher(c.tokens).split(c.text, c.onlyAtBracket), c.segments) << c.text;
    EXPECT_EQ(splitAddedTokens(c.text, c.tokens, c.onlyAtBracket), c.segments) << c.text;
  }
}

TEST(ChatterboxAddedTokens, ManyTokensOverLongTextInBoundedTime) {
  // 4,000 tokens over 50,000 characters: trying each token at each character took 14 s.
  std::vector<AddedToken> tokens;
  for (int k = 0; k < 4000; ++k) tokens.push_back({"<|t" + std::to_string(k) + "|>", 1000 + k});
  sortLongestFirst(tokens);
  std::string text;
  while (text.size() < 50000) text += "<|t3999|>ab<|t7|><|t12";
  const auto segments = AddedTokenMatcher(tokens).split(text, false);
  const std::size_t repeats = text.size() / 22;
  ASSERT_EQ(segments.size(), 4 * repeats);
  EXPECT_EQ(segments[0], Segment::added(4999));
  EXPECT_EQ(segments[1], Segment::text("ab"));
  EXPECT_EQ(segments[2], Segment::added(1007));
  EXPECT_EQ(segments[3], Segment::text("<|t12"));

  // One 20,000-character token against 50,000 characters that almost match it everywhere.
  const std::vector<AddedToken> longToken = {{std::string(20000, 'a') + "b", 5}, {"ab", 6}};
  const auto near = AddedTokenMatcher(longToken).split(std::string(50000, 'a') + "b", false);
  EXPECT_EQ(near, (std::vector<Segment>{Segment::text(std::string(30000, 'a')), Segment::added(5)}));
}

}  // namespace chatterbox_added_token_matcher_test
}  // namespace
}  // namespace sonveil::chatterbox_text
