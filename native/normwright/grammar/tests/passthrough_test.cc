#include <gtest/gtest.h>

#include <random>

#include "normwright/grammar/grammar_set.h"

namespace normwright::grammar {
namespace {
namespace passthrough_test {

// What the driver does to text it does not rewrite: runs of spaces become one, ends are trimmed.
std::string collapsed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// English reads backquote pairs as quotes.
std::string backquotePairsAsQuotes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "``") {
      out += '"';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Text without digits is not rewritten in any language: no mark is dropped or moved, no word is
// glued to the next (Chinese and Japanese join tokens without spaces) and no run of marks is cut.
// English says symbols as words ("AT&T", "@me", "x^2", "here & there"): its texts are those
// without them.
TEST(Passthrough, TextWithoutDigitsComesBackAsWritten) {
  const std::vector<std::string> fixed = {">> ;", "``", "a``b", "I love you", "x  . y", "(a) [b]"};
  std::mt19937 random(7);
  const std::string alphabet = "ab .,;:!?'\"()-/$%&*+<=>@[]_`{|}~#^\\";
  for (const char* code : {"en", "fr", "de", "es", "hi", "zh", "ja"}) {
    std::vector<std::string> texts = fixed;
    for (int i = 0; i < 1500; ++i) {
      std::string text;
      for (int n = 1 + static_cast<int>(random() % 14); n > 0; --n) text.push_back(alphabet[random() % alphabet.size()]);
      if (!collapsed(text).empty()) texts.push_back(text);
    }
    const bool english = std::string_view(code) == "en";
    for (const auto& text : texts) {
      if (english && text.find_first_of("$%&*+=@_|~#^") != std::string::npos) continue;
      const std::string expected = english ? backquotePairsAsQuotes(collapsed(text)) : collapsed(text);
      EXPECT_EQ(grammarsFor(code)->normalize(text), expected) << code << " " << text;
    }
  }
}

}  // namespace passthrough_test
}  // namespace
}  // namespace normwright::grammar
