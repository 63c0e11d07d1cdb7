#include "sonveil/text/unicode_text.h"

#include <gtest/gtest.h>

namespace sonveil::unicode {
namespace {
namespace unicode_text_test {

TEST(UnicodeText, CategoryPredicates) {
  struct Case {
    char32_t c;
    bool punctuation, symbol, blank, letter;
  };
  const Case cases[] = {
      {U'.', true, false, false, false},    {U'\u2019', true, false, false, false},  // ’ (Pf)
      {U'-', true, false, false, false},    {U'\u00BF', true, false, false, false},  // ¿
      {U'$', false, true, false, false},    {U'+', false, true, false, false},
      {U'\u2581', false, true, false, false},  // the word-start mark is a symbol (So)
      {U'^', false, true, false, false},    {U' ', false, false, true, false},
      {U'\t', false, false, true, false},   {U'\u00A0', false, false, true, false},
      {U'\u3000', false, false, true, false},  {U'\n', false, false, false, false},  // a line break is not a blank
      {U'a', false, false, false, true},    {U'\u00C9', false, false, false, true},
      {U'\u4E2D', false, false, false, true},  {U'3', false, false, false, false},
      {U'\u0301', false, false, false, false},  // combining acute (Mn)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.c));
    EXPECT_EQ(isPunctuation(c.c), c.punctuation);
    EXPECT_EQ(isSymbol(c.c), c.symbol);
    EXPECT_EQ(isBlank(c.c), c.blank);
    EXPECT_EQ(isLetter(c.c), c.letter);
  }
}

TEST(UnicodeText, FirstScalarOfACharacter) {
  EXPECT_EQ(firstScalar(""), U'\0');
  EXPECT_EQ(firstScalar("e\xCC\x81"), U'e');  // e + combining acute
  EXPECT_EQ(firstScalar("\xF0\x9F\x98\x80x"), U'\U0001F600');
  EXPECT_EQ(firstScalar("\xE2\x82"), U'\uFFFD');  // a cut-off sequence
}

TEST(UnicodeText, RootLocaleFullLowerCasing) {
  EXPECT_EQ(lowercased("\u2581The"), "\u2581the");
  EXPECT_EQ(lowercased("\u0130"), "i\u0307");  // İ, not the Turkish dotless mapping
  EXPECT_EQ(lowercased("\u03A3\u0391\u03A3"), "\u03C3\u03B1\u03C2");  // final sigma in context
}

TEST(UnicodeText, CanonicalEquivalence) {
  const std::string composed = "caf\u00E9";
  const std::string decomposed = "cafe\u0301";
  EXPECT_TRUE(canonicallyEquals(composed, decomposed));
  EXPECT_FALSE(canonicallyEquals(composed, "cafe"));
  EXPECT_TRUE(hasCanonicalPrefix(decomposed, "caf\u00E9"));
  EXPECT_TRUE(hasCanonicalPrefix(composed, "caf"));
  EXPECT_TRUE(hasCanonicalPrefix(composed, ""));
  EXPECT_FALSE(hasCanonicalPrefix(composed, "cafe")) << "a prefix may not end inside a character";
  EXPECT_FALSE(hasCanonicalPrefix("ca", "caf"));
}

TEST(UnicodeText, Trimming) {
  EXPECT_EQ(trimming("\t\u00A0\"Hello,\" ", [](char32_t c) { return isPunctuation(c) || isBlank(c); }), "Hello");
  EXPECT_EQ(trimming("...", isPunctuation), "");
  EXPECT_EQ(trimmingWhiteSpace("\n x \r"), "x");
}

}  // namespace unicode_text_test
}  // namespace
}  // namespace sonveil::unicode
