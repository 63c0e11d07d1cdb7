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

// Text without digits is not rewritten in any language: no mark is dropped or moved, no word is
// glued to the next (Chinese and Japanese join tokens without spaces) and no run of marks is cut.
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
    for (const auto& text : texts) EXPECT_EQ(grammarsFor(code)->normalize(text), collapsed(text)) << code << " " << text;
  }
}

}  // namespace passthrough_test
}  // namespace
}  // namespace normwright::grammar
