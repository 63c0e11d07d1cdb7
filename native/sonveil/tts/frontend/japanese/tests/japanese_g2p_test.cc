#include "sonveil/tts/frontend/japanese/japanese_g2p.h"

#include <gtest/gtest.h>

#include <system_error>

#include "sonveil/tts/frontend/testing/mecab_fixture.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {
namespace japanese_g2p_test {

using testing::ScratchDir;

std::string failureText(JapaneseG2P& g2p, const std::string& text) {
  try {
    g2p.phonemize(text);
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::inputProcessingFailed);
    return e.text();
  }
  ADD_FAILURE() << "no error for '" << text << "'";
  return "";
}

TEST(JapaneseG2PTest, OneSentenceEndToEnd) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir dir;
  testing::copyMecabFixture(dir);
  dir.write("ja_words.txt", "日本です\n");
  JapaneseG2P g2p(dir.path());
  // 今日 キョー: きょ + ー; は after a noun is the particle ワ; 日本語 ニホンゴ with ん before ご;
  // half-width ｶﾞ folds to ガ through NFKC before tokenizing (an unknown katakana word).
  EXPECT_EQ(g2p.phonemize(" 今日は日本語です。\n"), "kʲoː βa ɲihoŋɡo desɨ.");
  EXPECT_EQ(g2p.phonemize("日本です、ｶﾞ"), "ɲiʔpondesɨ, ɡa");
  EXPECT_EQ(g2p.tokens("日本").size(), 1u);
}

TEST(JapaneseG2PTest, InputFailures) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir dir;
  testing::copyMecabFixture(dir);
  dir.write("ja_words.txt", "x\n");
  JapaneseG2P g2p(dir.path());
  EXPECT_EQ(failureText(g2p, " \n\u3000\r\n"), "Japanese G2P received empty text.");
  EXPECT_EQ(failureText(g2p, ""), "Japanese G2P received empty text.");
  EXPECT_EQ(failureText(g2p, "  猫 "), "Japanese G2P produced no phonemes for '  猫 '.");
}

TEST(JapaneseG2PTest, WordListLines) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir unixDir;
  ScratchDir windowsDir;
  ScratchDir mixedDir;
  for (const ScratchDir* d : {&unixDir, &windowsDir, &mixedDir}) testing::copyMecabFixture(*d);
  unixDir.write("ja_words.txt", "日本です\n\tいった \n\nabc\n");
  windowsDir.write("ja_words.txt", "日本です\r\n\tいった \r\n\r\nabc\r\n");
  mixedDir.write("ja_words.txt", "日本です\u2028\u3000いった\t\vabc\u0085\f\r\u2029");
  const JapaneseG2P unix(unixDir.path());
  const JapaneseG2P windows(windowsDir.path());
  const JapaneseG2P mixed(mixedDir.path());
  const std::unordered_set<std::string> expected{"日本です", "いった", "abc"};
  EXPECT_EQ(unix.dictionaryWords(), expected);
  EXPECT_EQ(windows.dictionaryWords(), expected);
  EXPECT_EQ(mixed.dictionaryWords(), expected);

  // A line of blanks gives the empty word.
  ScratchDir blank;
  testing::copyMecabFixture(blank);
  blank.write("ja_words.txt", "a\n \t\n");
  EXPECT_EQ(JapaneseG2P(blank.path()).dictionaryWords(), (std::unordered_set<std::string>{"a", ""}));
}

TEST(JapaneseG2PTest, CreationFailures) {
  ORVIK_REQUIRE_MECAB_FIXTURE();
  ScratchDir dir;
  testing::copyMecabFixture(dir);
  // The dictionary loads, the word list is missing.
  EXPECT_THROW(JapaneseG2P g2p(dir.path()), std::system_error);
  dir.write("ja_words.txt", "\xFF\xFE");
  EXPECT_THROW(JapaneseG2P g2p(dir.path()), std::system_error);

  dir.write("ja_words.txt", "x");
  dir.write("matrix.bin", std::string("\x01\x00\x01\x00", 4));
  try {
    JapaneseG2P g2p(dir.path());
    ADD_FAILURE();
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::modelNotLoaded);
    EXPECT_EQ(e.text(), "MeCab matrix.bin is 4 bytes for 1\u00D71 contexts");
    EXPECT_EQ(e.description(),
              "DeveziRir model 'MeCab matrix.bin is 4 bytes for 1\u00D71 contexts' not loaded. Call initialize() first.");
  }
}

}  // namespace japanese_g2p_test
}  // namespace
}  // namespace sonveil
