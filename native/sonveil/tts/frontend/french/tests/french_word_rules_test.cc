#include <gtest/gtest.h>

#include "sonveil/tts/frontend/french/french_phonology.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::FrenchPhonology {
namespace {
namespace french_word_rules_test {

TEST(FrenchWordRulesTest, StressPlacement) {
  EXPECT_EQ(addStress("pəti", Stress::primary), "pətˈi");
  EXPECT_EQ(addStress("pəti", Stress::secondary), "pətˌi");
  EXPECT_EQ(addStress("pəti", Stress::unstressed), "pəti");
  EXPECT_EQ(addStress("pst", Stress::primary), "pst");
  // Before the base vowel of a nasal vowel.
  EXPECT_EQ(addStress("mɔ̃d", Stress::primary), "mˈɔ̃d");
  EXPECT_EQ(stripStress("ˌɛsˈɛf"), "ɛsɛf");

  const struct {
    const char* phonemes;
    int index;
  } vowels[] = {{"tabl", 1}, {"ʁəfə", 1}, {"ə", 0}, {"pst", -1}, {"", -1}, {"ʁə", 1}};
  for (const auto& c : vowels) EXPECT_EQ(lastVowelIndex(unicode::scalars(c.phonemes)), c.index) << c.phonemes;

  EXPECT_TRUE(startsWithVowel("ˈami"));
  EXPECT_TRUE(startsWithVowel("jø"));
  EXPECT_TRUE(startsWithVowel("wi"));
  EXPECT_FALSE(startsWithVowel("ʁu"));
  EXPECT_FALSE(startsWithVowel(""));
  EXPECT_FALSE(startsWithVowel("ˈˌ"));
}

TEST(FrenchWordRulesTest, Liaison) {
  const struct {
    const char* word;
    const char* phonemes;
    const char* expected;
  } cases[] = {
      {"les", "le", "lez"},         {"mais", "mɛ", "mɛz"},       {"avis", "avi", "avi"},
      {"six", "sis", "siz"},        {"bon", "bɔ̃", "bɔ̃n"},        {"grand", "ɡʁɑ̃", "ɡʁɑ̃t"},
      {"était", "etɛ", "etɛt"},     {"neuf", "nœf", "nœv"},      {"l'", "l", "l"},
      {"parlent", "paʁl", "paʁlt"}, {"trop", "tʁo", "tʁop"},     {"vous", "vu", "vuz"},
      {"mes", "me", "mez"},         {"ours", "uʁs", "uʁs"},      {"roses", "ʁoz", "ʁozz"},
      {"fin", "fɛ̃", "fɛ̃"},          {"sept", "sɛt", "sɛt"},      {"chat", "ʃˈa", "ʃˈa"},
      {"", "a", "a"},               {"les", "", ""},             {"les", "ˈ", "ˈ"},
  };
  for (const auto& c : cases) EXPECT_EQ(applyLiaison(c.word, c.phonemes), c.expected) << c.word;
}

TEST(FrenchWordRulesTest, MapToEspeak) {
  const struct {
    const char* phonemes;
    const char* word;
    const char* expected;
  } cases[] = {
      {"gato", "gâteau", "ɡato"},     {"apsɑ̃", "absent", "absɑ̃"},   {"pti", "petit", "pəti"},
      {"dəsu", "dessous", "dəsu"},    {"bel", "belle", "bɛl"},       {"samədi", "samedi", "samdi"},
      {"aɲo", "agneau", "anjo"},      {"mɔ̃taɲ", "montagne", "mɔ̃tanj"}, {"ɡaɲ", "", "ɡanj"},
      {"liɲ", "", "liɲ"},
      {"ublije", "oublier", "ublie"}, {"pije", "piller", "pije"},    {"kot", "côte", "koːt"},
      {"ɔtɛl", "hôtel", "otɛl"},      {"pɔmad", "pommade", "pɔmad"}, {"pɔʁte", "porter", "pɔʁte"},
      {"pœpl", "peuple", "pøpl"},     {"œvʁ", "œuvre", "œvʁ"},       {"ʼɥit", "huit", "yit"},
      {"le‿z", "", "lez"},            {"pti", "", "pti"},
  };
  for (const auto& c : cases) EXPECT_EQ(mapToEspeak(c.phonemes, c.word), c.expected) << c.phonemes << " / " << c.word;
}

TEST(FrenchWordRulesTest, WordPhonemesByPronunciationKind) {
  const Lookup lookup = [](const std::string& w) -> std::optional<Pronunciation> {
    if (w == "chat") return Pronunciation::lexiconEntry("ʃˈa", false);
    if (w == "héros") return Pronunciation::lexiconEntry("eʁo", true);
    if (w == "hache") return Pronunciation::rawText("ʼaʃ");
    if (w == "porte") return Pronunciation::lexiconEntry("pɔʁt", false);
    return std::nullopt;
  };
  const struct {
    const char* word;
    Stress stress;
    const char* phonemes;
    bool hAspire;
  } cases[] = {
      {"chat", Stress::primary, "ʃˈa", false},  // the lexicon's mark is kept
      {"chat", Stress::unstressed, "ʃa", false},
      {"chat", Stress::secondary, "ʃˌa", false},
      {"héros", Stress::primary, "eʁˈo", true},
      {"hache", Stress::primary, "ˈaʃ", true},  // raw: mapped, "ʼ" removed, flag kept
      {"inconnu", Stress::primary, "", false},
      {"porte-chat", Stress::primary, "pɔʁtʃˈa", false},  // parts unstressed, then stressed
      {"x-y", Stress::primary, "", false},
  };
  for (const auto& c : cases) {
    const WordPhonemes r = wordPhonemes(c.word, c.stress, lookup);
    EXPECT_EQ(r.phonemes, c.phonemes) << c.word;
    EXPECT_EQ(r.hAspire, c.hAspire) << c.word;
  }
}

}  // namespace french_word_rules_test
}  // namespace
}  // namespace sonveil::FrenchPhonology
