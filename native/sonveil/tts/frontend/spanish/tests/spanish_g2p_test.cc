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

}  // namespace spanish_g2p_test
}  // namespace
}  // namespace sonveil
