#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonveil/tts/luxtts/tests/luxtts_g2p_fixture.h"

namespace sonveil {
namespace {
namespace luxtts_g2p_pipeline_test {

using testing::wordsG2p;
using RawToken = LuxTtsG2p::RawToken;

TEST(LuxTtsG2pPipeline, RawTokensCountScalars) {
  const std::vector<RawToken> expected = {
      {"don't", 0, 5}, {"caf", 6, 9}, {"\u00E9", 9, 10}, {"\u0663\u066412", 11, 15}, {"\u2026", 15, 16}, {"dogs'", 18, 23},
  };
  EXPECT_EQ(LuxTtsG2p::rawTokens("don't caf\u00E9 \u0663\u066412\u2026\n dogs'"), expected);
}

TEST(LuxTtsG2pPipeline, ClausesMarksAndSpacing) {
  const LuxTtsG2p& g2p = wordsG2p();
  const std::string cat = "k\u02C8\u00E6t";
  const std::string dog = "d\u02C8\u0254\u0261";
  const std::string yes = "j\u02C8\u025Bs";
  const std::string no = "n\u02C8o\u028A";
  const std::string wait = "w\u02C8e\u026At";
  const std::string what = "w\u02C8\u028Ct";
  const std::string hello = "h\u0259l\u02C8o\u028A";
  const std::string world = "w\u02C8\u025C\u02D0ld";
  const std::string well = "w\u02C8\u025Bl";
  const std::string known = "n\u02C8o\u028An";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   \n ", ""},
      {"!", "!"},
      {"!!!", "!\u02C8\u025Bkskl\u0259m\u02CCe\u026A\u0283\u0259n!"},
      {"example.com", "\u025B\u0261z\u02C8\u00E6mp\u0259l d\u02C8\u0251\u02D0t k\u02C8\u0251\u02D0m"},
      {"U.S.", "j\u02C8u\u02D0 d\u02C8\u0251\u02D0t \u02C8\u025Bs."},
      {"yes, no", yes + ", " + no},
      {"yes,no", yes + " " + no},
      {"yes?no", yes + no},
      {"cat. dog", cat + "." + dog},
      {"wait\u2026 what", wait + what},
      {"wait \u2014 what", wait + "; " + what},
      {"wait\u2013what", wait + "; " + what},
      {"rock & roll", "\u0279\u02C8\u0251\u02D0k \u0279\u02C8o\u028Al"},
      {"hello world", "h\u0259l\u02CCo\u028Aw\u02C8\u025C\u02D0ld"},
      {"(hello) world", hello + "\u0294 " + world},
      {"well-known", well + known},
      {"well - known", well + " " + known},
      {"cat \u0663 dog", cat + " " + dog},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST(LuxTtsG2pPipeline, HomographConditionsFollowTheWordsBefore) {
  const LuxTtsG2p& g2p = wordsG2p();
  const std::string verb = "\u0279\u02C8i\u02D0d";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"you will read", "j\u02C8u\u02D0 w\u026Al " + verb},
      {"will not read", "w\u026Al n\u02C8\u0251\u02D0t " + verb},
      {"you read", "j\u02C8u\u02D0 \u0279\u02C8\u025Bd"},               // no condition: the lexicon's form
      {"will you not read", "w\u026Al j\u02C8u\u02D0 n\u02C8\u0251\u02D0t \u0279\u02C8\u025Bd"},  // used up
      {"the read", "\u00F0\u0259 " + verb + "N"},
      {"have read", "h\u02C8\u00E6v \u0279\u02C8\u025Bd"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST(LuxTtsG2pPipeline, PausesAfterTwoCountedWords) {
  const LuxTtsG2p& g2p = wordsG2p();
  const std::string cat = "k\u02C8\u00E6t";
  const std::string bus = "b\u02C8\u028Cs";
  const std::string that = "\u00F0\u02C8\u00E6t";
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Two words before "and": a pause, so "that" takes its pause form.
      {"cat that and bus", cat + " " + that + "P \u0259nd " + bus},
      // One word: no pause; "that" takes its form before a vowel ("bus" is stressed after it).
      {"that and bus", that + "V \u0259nd " + bus},
      // The pause resets the count and the paused word is not counted: one word before the second "and".
      {"cat that and that and cat", cat + " " + that + "P \u0259nd " + that + "V \u0259nd " + cat},
      // A pause word that ends the clause gets none: "that" is unstressed.
      {"cat that and", cat + " \u00F0\u0259t \u0259nd"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(g2p.phonemizeNormalized(text), expected) << text;
}

TEST(LuxTtsG2pPipeline, PhonemizeNormalizesFirstAndIsDeterministic) {
  const LuxTtsG2p& g2p = wordsG2p();
  EXPECT_EQ(g2p.phonemize("cat\u2019s dog..."), "k\u02C8\u00E6ts " + std::string("d\u02C8\u0254\u0261"));
  const std::string text = "(Hello) world, you will read the USA's iPhone-cat!!";
  const std::string first = g2p.phonemize(text);
  EXPECT_FALSE(first.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g2p.phonemize(text), first);
}

}  // namespace luxtts_g2p_pipeline_test
}  // namespace
}  // namespace sonveil
