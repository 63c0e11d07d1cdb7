#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sonveil/tts/luxtts/tests/luxtts_g2p_fixture.h"

namespace sonveil {
namespace {
namespace luxtts_g2p_words_test {

using testing::wordsG2p;
using Context = LuxTtsG2p::WordContext;

struct Case {
  std::string in;
  std::string out;
};

TEST(LuxTtsWordRules, MadeUpPronunciations) {
  const LuxTtsG2p& g2p = wordsG2p();
  const std::vector<Case> oov = {
      {"cats", "k\u02C8\u00E6ts"},
      {"dog's", "d\u02C8\u0254\u0261z"},
      {"dogs'", "d\u02C8\u0254\u0261z"},
      {"Dog\u2019s", "d\u02C8\u0254\u0261z"},
      {"Phones", "f\u02C8o\u028Anz"},
      {"iPhone", "\u02C8a\u026A f\u02C8o\u028An"},
      {"NASA", "\u02CC\u025Bn\u02CCe\u026A\u02CC\u025Bs\u02C8e\u026A"},
  };
  for (const auto& c : oov) EXPECT_EQ(g2p.oovPron(c.in), c.out) << c.in;

  const std::vector<Case> suffix = {
      {"b\u02C8\u028Cs", "b\u02C8\u028Cs\u026Az"},
      {"d\u02C8\u0254\u0261", "d\u02C8\u0254\u0261z"},
      {"k\u02C8\u00E6t", "k\u02C8\u00E6ts"},
      {"f\u02C8\u026A\u0283", "f\u02C8\u026A\u0283\u026Az"},  // both sibilant and voiceless: "ɪz"
      {"", ""},
  };
  for (const auto& c : suffix) EXPECT_EQ(LuxTtsG2p::suffixS(c.in), c.out) << c.in;

  const std::vector<Case> spelled = {
      {"NASA", "\u02CC\u025Bn\u02CCe\u026A\u02CC\u025Bs\u02C8e\u026A"},
      {"N-A", "\u02CC\u025Bn\u02C8e\u026A"},
      {"123", ""},
      {"NZ", "\u02CC\u025Bn\u02C8"},  // no name for "z": the mark alone
  };
  for (const auto& c : spelled) EXPECT_EQ(g2p.spellLetters(c.in), c.out) << c.in;

  EXPECT_EQ(LuxTtsG2p::letterNameWithStress("\u02C8e\u026A", "\u02CC"), "\u02CCe\u026A");
  EXPECT_EQ(LuxTtsG2p::letterNameWithStress("b\u02CCi\u02D0", "\u02C8"), "b\u02C8i\u02D0");
  EXPECT_EQ(LuxTtsG2p::letterNameWithStress("zz", "\u02C8"), "\u02C8zz");
  EXPECT_EQ(LuxTtsG2p::firstPhone("\u02C8\u02CCa\u026A"), "a");
  EXPECT_FALSE(LuxTtsG2p::firstPhone("\u02C8").has_value());
}

TEST(LuxTtsWordRules, CamelParts) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"iPhone", {"i", "Phone"}},
      {"XMLHttpRequest", {"XML", "Http", "Request"}},
      {"HTML5", {"HTML", "5"}},
      {"McDonald's", {"Mc", "Donald's"}},
      {"word", {"word"}},
      {"ABC", {"ABC"}},
      {"a5b", {"a", "5b"}},
  };
  for (const auto& [word, parts] : cases) EXPECT_EQ(LuxTtsG2p::camelParts(word), parts) << word;
}

TEST(LuxTtsWordRules, CapitalsAreSpelledUnlessListed) {
  const LuxTtsG2p& g2p = wordsG2p();
  EXPECT_EQ(g2p.selectWord("USA", {}), "j\u02CCu\u02D0\u02CC\u025Bs\u02C8e\u026A");
  EXPECT_EQ(g2p.selectWord("A", {}), "\u0259");
  testing::ScratchDir dir;
  const LuxTtsG2p listed = testing::makeG2p(dir.path(), testing::kWordsTsv, testing::wordsAux("\"usa\""));
  EXPECT_EQ(listed.selectWord("USA", {}), "ju\u02D0\u025Bs\u02C8e\u026A");
}

TEST(LuxTtsWordRules, VariantChoiceFollowsTheContext) {
  const LuxTtsG2p& g2p = wordsG2p();
  const std::string that = "\u00F0\u02C8\u00E6t";
  const std::string vowel = "\u0259";
  const std::string r = "\u0279";
  const std::vector<std::pair<Context, std::string>> cases = {
      {{}, "\u00F0\u0259t"},                                                  // unstressed
      {{.stressedAfter = true}, that},                                        // a later primary stress
      {{.atEnd = true}, that + "F"},                                          // final beats unstr
      {{.nextIsBreak = true}, that + "P"},
      {{.nextFirstPhone = r, .stressedAfter = true}, that + "R"},
      {{.nextFirstPhone = vowel, .stressedAfter = true}, that + "V"},
      {{.atStart = true, .stressedAfter = true}, that + "S"},
      {{.flag = "verb", .stressedAfter = true}, that},                        // no homograph: lexicon
  };
  for (const auto& [context, expected] : cases) EXPECT_EQ(g2p.selectWord("that", context), expected);

  // Unstressed before a vowel: "+ ɹ" when the vowel form adds it, the flap when it replaces the last phone.
  EXPECT_EQ(g2p.selectWord("far", {.nextFirstPhone = vowel}), "f\u0251\u02D0\u0279");
  EXPECT_EQ(g2p.selectWord("far", {.nextFirstPhone = "k"}), "f\u0251\u02D0");
  EXPECT_EQ(g2p.selectWord("got", {.nextFirstPhone = vowel}), "\u0261\u0251\u027E");

  EXPECT_EQ(g2p.selectWord("read", {.flag = "past"}), "\u0279\u02C8\u025Bd");
  EXPECT_EQ(g2p.selectWord("Read", {.flag = "noun"}), "\u0279\u02C8i\u02D0dN");
}

TEST(LuxTtsWordRules, CompoundsAndPhrases) {
  const LuxTtsG2p& g2p = wordsG2p();
  EXPECT_EQ(g2p.selectHyph({"hot", "dog"}, {}), "h\u02C8\u0251\u02D0td\u02CC\u0254\u0261");
  EXPECT_EQ(g2p.selectHyph({"well", "known"}, {}), "w\u02C8\u025Bln\u02C8o\u028An");
  // Only the last part sees the context.
  EXPECT_EQ(g2p.selectHyph({"that", "that"}, {.atEnd = true}), "\u00F0\u02C8\u00E6t\u00F0\u02C8\u00E6tF");

  LuxTtsG2p::PhraseEntry entry;
  entry.mid = "m";
  entry.midcap = "M";
  entry.startcap = "S";
  entry.vowel = "V";
  EXPECT_EQ(g2p.selectPhrase(entry, {"Hello", "world"}, {.atStart = true}), "S");
  EXPECT_EQ(g2p.selectPhrase(entry, {"hello", "world"}, {.atStart = true}), "m");
  EXPECT_EQ(g2p.selectPhrase(entry, {"Hello", "world"}, {}), "M");
  EXPECT_EQ(g2p.selectPhrase(entry, {"hello", "world"}, {.nextFirstPhone = "a"}), "V");
  EXPECT_EQ(g2p.selectPhrase(entry, {"hello", "world"}, {.nextFirstPhone = "a", .nextIsBreak = true}), "m");
  // At the clause end without a final form: word by word.
  EXPECT_EQ(g2p.selectPhrase(entry, {"hello", "that"}, {.atEnd = true}), "h\u0259l\u02C8o\u028A \u00F0\u02C8\u00E6tF");
}

}  // namespace luxtts_g2p_words_test
}  // namespace
}  // namespace sonveil
