#include <gtest/gtest.h>

#include "sonveil/tts/styletts2/styletts2_text_cleaner.h"

namespace sonveil {
namespace {
namespace styletts2_text_cleaner_test {

using Ids = std::vector<int32_t>;

TEST(StyleTTS2TextCleanerTest, TableLayout) {
  namespace T = StyleTTS2TextCleaner;
  EXPECT_EQ(T::vocabularySize(), 177);
  EXPECT_EQ(T::punctuation.size(), 28u);
  EXPECT_EQ(T::ipaLetters.size(), 223u);
  EXPECT_EQ(T::symbols()[0], "$");
  EXPECT_EQ(T::symbols()[16], " ");
  EXPECT_EQ(T::symbols()[17], "A");
  EXPECT_EQ(T::symbols()[43], "a");
  EXPECT_EQ(T::symbols()[69], "\u0251");
  EXPECT_EQ(T::symbols()[174], "'\u0329");
  EXPECT_EQ(T::symbols()[175], "'");
  EXPECT_EQ(T::symbols()[176], "\u1D7B");
  EXPECT_EQ(T::dictionary().size(), 177u);
}

TEST(StyleTTS2TextCleanerTest, EncodesCharactersUnderCanonicalEquivalence) {
  struct Case {
    const char* name;
    std::string text;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {"phoneme word", "h\u0259\u02C8lo\u028A", {0, 50, 83, 156, 54, 57, 135}},
      {"plain apostrophe", "'", {0, 175}},
      {"apostrophe with vertical line below is one symbol", "'\u0329", {0, 174}},
      {"apostrophe with another mark vanishes", "a'\u0301b", {0, 43, 44}},
      {"c cedilla precomposed", "\u00E7", {0, 78}},
      {"c cedilla decomposed", "c\u0327", {0, 78}},
      {"schwa with tilde is one unknown character", "\u0259\u0303", {0}},
      {"digits, hash, tab and line break vanish", "a1#\t\nb", {0, 43, 44}},
      {"pad symbol in the text", "$", {0, 0}},
      {"punctuation and space", "; \u201D", {0, 1, 16, 15}},
      {"empty", "", {0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleTTS2TextCleaner::encode(c.text, true), c.ids) << c.name;
  }
  EXPECT_EQ(StyleTTS2TextCleaner::encode("", false), Ids{});
  EXPECT_EQ(StyleTTS2TextCleaner::encode("ab", false), (Ids{43, 44}));
}

}  // namespace styletts2_text_cleaner_test
}  // namespace
}  // namespace sonveil
