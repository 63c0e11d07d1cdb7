#include <gtest/gtest.h>

#include "sonveil/tts/frontend/french/french_phonology.h"

namespace sonveil::FrenchPhonology {
namespace {
namespace french_sentence_test {

DeveziRirLexicon testLexicon() {
  return DeveziRirLexicon(
      {{"tout", "tu"}, {"le", "lə"}, {"monde", "mɔ̃d"}, {"amis", "ami"}, {"les", "le"}, {"homme", "ɔm"},
       {"de", "də"}, {"pain", "pɛ̃"}, {"va", "va"}, {"il", "il"}, {"donne", "dɔn"}, {"moi", "mwa"},
       {"oui", "wi"}, {"onu", "ony"}, {"a", "ɑ"}, {"vient", "vjɛ̃"}, {"c'est", "sɛ"}, {"ici", "isi"},
       {"bon", "bɔ̃"}, {"dit", "di"}},
      {}, {});
}

std::string run(const std::string& text) {
  static const DeveziRirLexicon lexicon = testLexicon();
  return phonemize(
      text, [](const std::string& w) { return lexicon.contains(w); },
      [](const std::string& w) { return lookup(w, lexicon); });
}

TEST(FrenchSentenceTest, Texts) {
  const struct {
    const char* text;
    const char* phonemes;
  } cases[] = {
      {"", ""},
      {"  12 _ 3\n", ""},
      // Fixed phrases, only on consecutive words.
      {"Tout le monde", "tulmˈɔ̃d"},
      {"tout le, monde", "tu lˈə, mˈɔ̃d"},
      // Acronyms.
      {"SNCF", "ˌɛsˌɛnsˌeˈɛf"},
      {"ONU", "onˈy"},
      {"A", "ˈɑ"},
      {"B", "bˈe"},
      // Elision: the particle's phonemes in front; the base word decides stress and liaison.
      {"l'homme", "lˈɔm"},
      {"l’homme", "lˈɔm"},
      {"qu'il vient", "kil vjˈɛ̃"},
      {"c'est ici", "sɛt isˈi"},
      {"c'est bon", "sɛ bˈɔ̃"},
      {"qu'", "k"},
      {"il dit qu'", "il dˈi k"},
      // Function words are stressed before a pause and at the end.
      {"de, pain", "dˈə, pˈɛ̃"},
      {"de pain", "də pˈɛ̃"},
      {"de", "dˈə"},
      // Compounds.
      {"va-t-il", "vˈatil"},
      {"donne-moi", "dˈɔnmwˌa"},
      // Liaison, blocked by punctuation.
      {"les amis", "lez amˈi"},
      {"les, amis", "lˈe, amˈi"},
      // Punctuation keeps a space written before it.
      {"oui !", "wˈi !"},
      {"oui!", "wˈi!"},
      {"«oui»", "“wˈi”"},
      {"oui12oui", "wˈi wˈi"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.phonemes) << c.text;
}

}  // namespace french_sentence_test
}  // namespace
}  // namespace sonveil::FrenchPhonology
