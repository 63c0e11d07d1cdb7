#include "sonveil/tts/luxtts/luxtts_english_normalizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil {
namespace {
namespace luxtts_english_normalizer_test {

namespace N = LuxTtsEnglishNormalizer;

struct Case {
  std::string in;
  std::string out;
};

TEST(LuxTtsEnglishNormalizer, NumberRulesKeepTheirExactSpacing) {
  const std::vector<Case> cases = {
      {"1,000", " one thousand "},
      {"1,2,3", " one hundred twenty-three "},
      {"$1.50", "  one  dollar,  fifty  cents "},
      {"$5", "  five  dollars "},
      {"$0.01", "  one  cent "},
      {"$.5", "  five  cents "},
      {"$1,000.00", "  one thousand  dollars "},
      {"$1.2.3", "  one  point  two . three  dollars "},
      {"\u00A3100", " one hundred  pounds"},
      {"3/4", " three quarters "},
      {"1/2", " one half "},
      {"1/3", " one third "},
      {"2/3", " two third "},
      {"5/0", " five zeroth "},
      {"3.14", " three  point  fourteen "},
      {"3.5%", " three  point  five  percent"},
      {"12%", " twelve  percent"},
      {"1st", " first "},
      {"22nd", " twenty-second "},
      {"100th", " one hundredth "},
      {"3th", " third "},
      {"1ST", " one ST"},
      {"1999", " nineteen ninety-nine "},
      {"1905", " nineteen oh five "},
      {"1900", " nineteen hundred "},
      {"2000", " two thousand "},
      {"2005", " two thousand five "},
      {"2010", " twenty ten "},
      {"1001", " ten oh one "},
      {"1000", " one thousand "},
      {"3000", " three thousand "},
      {"1234567", " one million, two hundred thirty-four thousand, five hundred sixty-seven "},
      {"mp3", "mp three "},
  };
  for (const auto& c : cases) EXPECT_EQ(N::normalizeNumbers(c.in), c.out) << c.in;
}

TEST(LuxTtsEnglishNormalizer, DigitRunsBeyondSixtyFourBitsAreReadDigitByDigit) {
  const std::string nines(20, '9');
  std::string spoken;
  for (int i = 0; i < 20; ++i) spoken += i == 0 ? "nine" : " nine";
  EXPECT_EQ(N::normalizeNumbers(nines), " " + spoken + " ");
  // A fraction with such a part is left to the later rules instead of becoming "zero" or "first".
  EXPECT_EQ(N::normalizeNumbers("1/" + nines), " one / " + spoken + " ");
  EXPECT_EQ(N::normalizeNumbers("$" + nines), "  " + spoken + "  dollars ");
  EXPECT_EQ(N::normalizeNumbers(nines + "th"), "  " + spoken + " th ");
  // The largest value that fits still reads as a number.
  EXPECT_EQ(N::normalizeNumbers("9223372036854775807").substr(0, 16), " nine million, t");
}

TEST(LuxTtsEnglishNormalizer, WordsAndOrdinals) {
  EXPECT_EQ(N::cardinalWords(0), "zero");
  EXPECT_EQ(N::cardinalWords(42), "forty-two");
  EXPECT_EQ(N::cardinalWords(101), "one hundred one");
  EXPECT_EQ(N::cardinalWords(-7), "minus seven");
  EXPECT_EQ(N::cardinalWords(1'000'000'000'000'000LL), "one thousand trillion");
  EXPECT_EQ(N::ordinalize("twenty"), "twentieth");
  EXPECT_EQ(N::ordinalize("twenty-one"), "twenty-first");
  EXPECT_EQ(N::ordinalize("twelve"), "twelfth");
  EXPECT_EQ(N::ordinalize("one thousand, two hundred"), "one thousand, two hundredth");
}

TEST(LuxTtsEnglishNormalizer, AbbreviationsAndPunctuation) {
  EXPECT_EQ(N::expandAbbreviations("Dr. Smith"), "doctor. Smith");
  EXPECT_EQ(N::expandAbbreviations("DR"), "doctor");
  EXPECT_EQ(N::expandAbbreviations("Mrs. and Mr. Jones, etc"), "misess. and mister. Jones, et cetera");
  EXPECT_EQ(N::expandAbbreviations("1st"), "1st");
  EXPECT_EQ(N::expandAbbreviations("Stan"), "Stan");

  EXPECT_EQ(N::mapPunctuations("Wait..."), "Wait\u2026");
  EXPECT_EQ(N::mapPunctuations("\u201CHi\u201D"), "\"Hi\"");
  EXPECT_EQ(N::mapPunctuations("don\u2019t\uFF0C\u00B7\u00B7\u00B7\u22EF"), "don't,\u2026\u2026");
  // "...." maps its first three stops only.
  EXPECT_EQ(N::mapPunctuations("a...."), "a\u2026.");
  EXPECT_EQ(N::normalize("Dr. Who\u2019s 2nd\u2026"), "doctor. Who's  second \u2026");
}

TEST(LuxTtsError, DescriptionsNameTheEngine) {
  EXPECT_EQ(LuxTtsError::degenerateDuration(5, 9).description(),
            "LuxTTS duration estimate is degenerate: features length 5 < token count 9 yields < 1 frame per token, "
            "which would collapse every frame onto the pad slot (prompt too short or too many tokens)");
  EXPECT_EQ(LuxTtsError::corruptedModel("FmDecoder", "bad").description(),
            "LuxTTS model FmDecoder failed to load: bad");
  EXPECT_EQ(LuxTtsError::inferenceFailed("vocoder", "boom").description(), "LuxTTS inference failed at vocoder: boom");
  EXPECT_EQ(LuxTtsError::notInitialized().description(), "LuxTTS is not initialized. Call initialize() first.");
  EXPECT_EQ(LuxTtsError::tokenizerFailed("x").errorCase(), LuxTtsError::Case::tokenizerFailed);
}

}  // namespace luxtts_english_normalizer_test
}  // namespace
}  // namespace sonveil
