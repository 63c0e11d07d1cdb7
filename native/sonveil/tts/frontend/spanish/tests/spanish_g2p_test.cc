#include "sonveil/tts/frontend/spanish/spanish_g2p.h"

#include <gtest/gtest.h>

namespace sonveil {
namespace {
namespace spanish_g2p_test {

void expectTable(const std::vector<std::pair<const char*, const char*>>& cases,
                 const DeveziRirLexicon& lexicon = DeveziRirLexicon::empty()) {
  for (const auto& [text, phonemes] : cases) EXPECT_EQ(SpanishG2P::phonemize(text, lexicon), phonemes) << text;
}

TEST(SpanishG2P, NothingPronounceable) {
  expectTable({{"", ""}, {" \t\n ", ""}, {"123", ""}, {"_", ""}});
}

TEST(SpanishG2P, WordsByRule) {
  expectTable({
      {"hola", "ˈola"},
      {"ciudad", "θjuðˈad"},
      {"perro", "pˈero"},
      {"un beso", "ˈum bˈeso"},
      {"el perro", "el pˈero"},
      {"siento", "sjˈɛnto"},
      {"bien", "bjˈen"},
      {"gente", "xˈɛnte"},
      {"instrucción", "ˌinstɾukθjˈon"},
      {"muy", "mˈuj"},
      {"ahora", "aˈoɾa"},
      {"cliente", "kliˈɛnte"},
      {"riego", "riˈeɣo"},
      {"cuidado", "kwiðˈaðo"},
      {"rápidamente", "rˈapiðamˈente"},
      {"camping", "kampˈiŋ"},
      {"guerra", "ɡˈera"},
      {"pingüino", "piŋɡwˈino"},
      {"aire", "ˈIɾe"},
      {"apto", "ˈapːto"},
      {"garçon", "ɡˈaɾkon"},  // ç folds to c before the letters are read
  });
}

TEST(SpanishG2P, LettersAcronymsAndFunctionWords) {
  expectTable({
      {"y", "i"},
      {"Y", "i"},
      {"BBC", "bˌeβˌeθˈe"},
      {"ONU", "ˈonu"},
      {"BCDFGH", "bkdfɡ"},
      {"X", "ˈekis"},
      {"de.", "dˈe."},
      {"para,", "pˈaɾa,"},
      {"para ti", "pˌaɾa tˈi"},
      {"de casa", "de kˈasa"},
  });
}

TEST(SpanishG2P, PunctuationAndJoining) {
  expectTable({
      {"«hola»", "\u201Cˈola\u201D"},
      {"hola, ¿qué tal?", "ˈola, ¿kˈe tˈal?"},
      {"hola 😀 adiós", "ˈola 😀 aðjˈos"},
      {"l'amour", "l amˈoʊɾ"},
  });
}

TEST(SpanishG2P, LexiconWordsKeepTheirPhonesButTheFirst) {
  const DeveziRirLexicon lexicon({{"boba", "bˈoba"}, {"de", "DE"}}, {{"Lima", "lˈima"}}, {});
  expectTable(
      {
          {"boba", "bˈoba"},
          {"casa boba", "kˈasa βˈoba"},
          {"de boba", "de βˈoba"},   // "de" is unstressed here: spelled by rule
          {"boba de", "bˈoba DE"},   // and stressed at the end: from the lexicon
      },
      lexicon);
}

// Outputs of the earlier recursive adverb rule, kept as they were: the stem of each "-mente" is
// read again after its suffix is cut, whatever its case or composition.
TEST(SpanishG2P, AdverbsWithOneTwoAndThreeSuffixes) {
  expectTable({
      {"demente", "dˈemˈente"},
      {"amente", "amˈɛnte"},
      {"rápidamente", "rˈapiðamˈente"},
      {"RA\u0301PIDAMENTE", "rˈapiðamˈente"},
      {"mentemente", "mˈɛntemˈente"},
      {"fácilmentemente", "fˈaθilmˈentemˈente"},
      {"mentementemente", "mˈɛntemˈentemˈente"},
      {"claramentementemente", "klˈaɾamˈentemˈentemˈente"},
      {"\u0130mentemente", "ˈimˈentemˈente"},
      {"ΣOMENTEMENTE", "ˈomˈentemˈente"},
      // Lower-casing leaves "ϊ" and a combining acute that compose only when the stem is read
      // again: the stem then has 6 characters and keeps its "mente".
      {"\u0399\u0344mentemente", "mˈɛntemˈente"},
      {"rápidamente, buenamentemente.", "rˈapiðamˈente, bwˈenamˈentemˈente."},
  });
}

// One word of 4,000 and of 20,000 "mente" (20 KB, 100 KB): cut suffix by suffix in one pass, it
// once took a recursive call per suffix and overflowed the stack.
TEST(SpanishG2P, AWordOfThousandsOfAdverbSuffixes) {
  for (const std::size_t count : {4'000, 20'000}) {
    std::string word;
    std::string expected = "mˈɛnte";  // the last "mente" is the stem
    for (std::size_t k = 0; k < count; ++k) word += "mente";
    for (std::size_t k = 1; k < count; ++k) expected += "mˈente";
    EXPECT_EQ(SpanishG2P::phonemize(word, DeveziRirLexicon::empty()), expected) << count;
  }
}

}  // namespace spanish_g2p_test
}  // namespace
}  // namespace sonveil
