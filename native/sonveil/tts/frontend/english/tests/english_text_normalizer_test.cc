#include "sonveil/tts/frontend/english/english_text_normalizer.h"

#include <gtest/gtest.h>

namespace sonveil {
namespace {
namespace english_text_normalizer_test {

// The passes run when the grammar gives nothing.
std::string withoutGrammar(std::string_view text) {
  return EnglishTextNormalizer::normalizeForFrontend(text, [](const std::string&) { return std::nullopt; });
}

void expectTable(const std::vector<std::pair<const char*, const char*>>& cases) {
  for (const auto& [written, spoken] : cases) EXPECT_EQ(withoutGrammar(written), spoken) << written;
}

TEST(EnglishTextNormalizer, RomanEnumerators) {
  expectTable({
      {"Chapter (iv)", "Chapter (four)"},
      {"Act (IV)", "Act (IV)"},
      {"(IV) and (V)", "(four) and (five)"},
      {"Option (v)", "Option (v)"},
      {"Option (x)", "Option (x)"},
      {"Option (i)", "Option (one)"},
      {"Option (xiv)", "Option (fourteen)"},
      {"(XXXX)", "(XXXX)"},
      {"(iv)b", "(iv)b"},
      {"I. Scope\nII. Terms", "one. Scope\ntwo. Terms"},
      {"; ii) next", "; two) next"},
      {"see (iv) and (xxi) below", "see (four) and (twenty one) below"},
  });
}

TEST(EnglishTextNormalizer, NumericPasses) {
  expectTable({
      {"at 7:05 PM.", "at seven oh five p m."},
      {"at 7:05 p.m.", "at seven oh five p m"},
      {"13:05 pm", "13:05 pm"},
      {"10:00am", "ten o'clock a m"},
      {"the 80s", "the eighties"},
      {"in the '80s", "in the eighties"},
      {"the 1990s", "the nineteen nineties"},
      {"the 1900s", "the nineteen hundreds"},
      {"the 2000s", "the two thousands"},
      {"the 85s", "the 85s"},
      {"the 00s", "the 00s"},
      {"3.14", "three point one four"},
      {"1.2.3", "1.2.3"},
      {"1st", "first"},
      {"22nd", "twenty second"},
      {"2ND", "2ND"},  // the suffix pattern is case-sensitive
      {"1th", "1th"},
      {"12nd", "12nd"},
      {"0042", "zero zero four two"},
      {"0", "zero"},
      {"2099", "twenty ninety nine"},
      {"2100", "two thousand one hundred"},
      {"1000", "ten hundred"},
      {"1,000", "1,000"},
      {"A4", "A4"},
      {"9223372036854775807 and 12", "9223372036854775807 and twelve"},
      {"", ""},
  });
}

TEST(EnglishTextNormalizer, GrammarOutputIsFinalWhenItChangedAnything) {
  const auto changed = [](const std::string& text) { return std::optional<std::string>(text + " 3.5"); };
  EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("Chapter (iv) at 7:05", changed), "Chapter (four) at 7:05 3.5");
  const auto same = [](const std::string& text) { return std::optional<std::string>(text); };
  EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("Chapter (iv) at 3.5", same), "Chapter (four) at three point five");
  EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("I paid $5.50"), "I paid five dollars fifty cents");
}

TEST(EnglishTextNormalizer, PluralizeLastWord) {
  EXPECT_EQ(EnglishTextNormalizer::pluralizeLastWord("twenty"), "twenties");
  EXPECT_EQ(EnglishTextNormalizer::pluralizeLastWord("nineteen  hundred"), "nineteen hundreds");
  EXPECT_EQ(EnglishTextNormalizer::pluralizeLastWord("   "), "   ");
}

TEST(EnglishInitialisms, OverridesAndCandidates) {
  EXPECT_EQ(EnglishInitialisms::letterNameOverrides(), (std::set<std::string, std::less<>>{"AI", "US"}));
  EXPECT_TRUE(EnglishInitialisms::isCandidate("NASA"));
  EXPECT_TRUE(EnglishInitialisms::isCandidate(""));
  EXPECT_TRUE(EnglishInitialisms::isCandidate("\u00c9T\u00c9"));
  EXPECT_FALSE(EnglishInitialisms::isCandidate("NaSA"));
  EXPECT_FALSE(EnglishInitialisms::isCandidate("R2D2"));
}

}  // namespace english_text_normalizer_test
}  // namespace
}  // namespace sonveil
