#include <gtest/gtest.h>

#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"

namespace sonveil::JapaneseCutlet {
namespace {
namespace japanese_kana_mapping_test {

TEST(JapaneseKanaMappingTest, Tables) {
  EXPECT_EQ(kanaTable().size(), 189u);
  EXPECT_EQ(kanaTable().front(), (std::pair<std::string, std::string>{"ぁ", "a"}));
  EXPECT_EQ(kanaTable().back(), (std::pair<std::string, std::string>{"\u3099", ""}));
  EXPECT_EQ(sutegana().size(), 8u);
  EXPECT_EQ(odoriji().size(), 6u);
  EXPECT_EQ(katakanaToHiragana("カーヷヺ・ヴァヶァ"), "かーヷヺ・ゔぁゖぁ");
}

TEST(JapaneseKanaMappingTest, Readings) {
  const struct {
    const char* hira;
    const char* phonemes;
  } cases[] = {
      {"きょう", "kʲoɯ"},
      {"かった", "kaʔta"},
      {"かっ", "kaʔ"},
      {"こーひー", "koːçiː"},
      {"ーあ", "ːa"},
      // The moraic nasal by the place of the next kana.
      {"んば", "mba"},
      {"んぱ", "mpa"},
      {"んま", "mma"},
      {"んか", "ŋka"},
      {"んが", "ŋɡa"},
      {"んに", "ɲɲi"},
      {"んち", "ɲʨi"},
      {"んじ", "ɲʥi"},
      {"んぢ", "ɲʥi"},
      {"んな", "nna"},
      {"んた", "nta"},
      {"んだ", "nda"},
      {"んら", "nɾa"},
      {"んず", "nzɨ"},
      {"んざ", "ɴʣa"},
      {"んつ", "ɴʦɨ"},
      {"んさ", "ɴsa"},
      {"んは", "ɴha"},
      {"んや", "ɴja"},
      {"んあ", "ɴa"},
      {"んー", "ɴː"},
      {"ん", "ɴ"},
      {"ん・", "ɴ "},
      // Combinations: from the table, or built from a small kana.
      {"てぃ", "tʲi"},
      {"とぁ", "ta"},
      {"ちぃ", "ʨi"},
      {"みぇ", "mʲe"},
      {"っゃ", ""},
      // Iteration marks.
      {"さゝ", "saさ"},
      {"ゝ", ""},
      {"々", ""},
      {"あ々", "a"},
      {"かゞ", "kaɡa"},
      {"かヾ", "kaɡa"},
      {"あゞ", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(romajiWord({"語", c.hira, 6}), c.phonemes) << c.hira;
}

TEST(JapaneseKanaMappingTest, WordTypes) {
  const struct {
    Word word;
    const char* phonemes;
  } cases[] = {
      {{"Tokyo", "ときょ", 2}, "Tokyo"},  // all ASCII: as written, whatever the type
      {{"123", "", 6}, "123"},
      {{"", "か", 6}, ""},
      {{"「", "「", 3}, "“"},
      {{"・", "・", 3}, " "},
      {{"★。", "", 3}, "★."},
      {{"猫", "ねこ", 2}, ""},
      {{"猫", "ねこ", 7}, ""},
      {{"猫", "ねこ", 6}, "neko"},
  };
  for (const auto& c : cases) EXPECT_EQ(romajiWord(c.word), c.phonemes) << c.word.surface;
  EXPECT_EQ(singleMapping(std::nullopt, "ゝ", std::nullopt), "");
  EXPECT_EQ(singleMapping(std::string("き"), "ょ", std::nullopt), "kʲo");
  EXPECT_EQ(singleMapping(std::nullopt, "き", std::string("ょ")), "");
}

}  // namespace japanese_kana_mapping_test
}  // namespace
}  // namespace sonveil::JapaneseCutlet
