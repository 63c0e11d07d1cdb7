#include <gtest/gtest.h>

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_custom_lexicon.h"
#include "sonveil/tts/kokoro/mandarin/tests/syllable_print.h"

namespace sonveil {
namespace {
namespace mandarin_custom_lexicon_test {

using Token = MandarinCustomLexicon::Token;
using Tokens = std::vector<Token>;

Token syllable(const std::string& base, int tone) { return Token::ofSyllable({base, tone, false, false}); }

// The message of the inputProcessingFailed the parse throws, or "" when it succeeds.
std::string parseError(const std::string& text) {
  try {
    MandarinCustomLexicon::parse(text);
    return "";
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.errorCase(), VorevoRevUvida::Case::inputProcessingFailed);
    return e.text();
  }
}

TEST(MandarinCustomLexiconTest, ParsesSyllablesAndBopomofo) {
  const auto lexicon = MandarinCustomLexicon::parse(
      "# my words\n"
      "\n"
      "   \t\n"
      "银行 yin2 hang2\n"
      "\t 行长  Hang2\tzhang3  \n"
      "重庆 @ㄔㄨㄥ2 @ㄑ应4\n"
      "绿 lü4");
  EXPECT_EQ(lexicon.count(), 4u);
  EXPECT_EQ(lexicon.maxKeyCharCount(), 2);
  EXPECT_EQ(lexicon.entries().at("银行"), (Tokens{syllable("yin", 2), syllable("hang", 2)}));
  EXPECT_EQ(lexicon.entries().at("行长"), (Tokens{syllable("hang", 2), syllable("zhang", 3)}));
  EXPECT_EQ(lexicon.entries().at("重庆"), (Tokens{Token::ofBopomofo("ㄔㄨㄥ2"), Token::ofBopomofo("ㄑ应4")}));
  EXPECT_EQ(lexicon.entries().at("绿"), (Tokens{syllable("lv", 4)}));

  EXPECT_EQ(MandarinCustomLexicon::parse("词 @ㄧㄣ2ㄏㄤ2").entries().at("词"),
            (Tokens{Token::ofBopomofo("ㄧㄣ2ㄏㄤ2")}));
  EXPECT_EQ(MandarinCustomLexicon::parse("中华人民 zhong1 hua2 ren2 min2").maxKeyCharCount(), 4);
}

TEST(MandarinCustomLexiconTest, RejectsBadLines) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"词 @", "MandarinCustomLexicon: '词' has a bare '@' token"},
      {"词 @abc", "MandarinCustomLexicon: '词' bopomofo token contains char 'a' that is not in the v1.1-zh vocab"},
      {"词 zi", "MandarinCustomLexicon: '词' has invalid pinyin token 'zi' (expected base+tone-digit, e.g. 'zi4')"},
      {"词 zi0", "MandarinCustomLexicon: '词' has invalid pinyin token 'zi0' (expected base+tone-digit, e.g. 'zi4')"},
      {"词 zi6", "MandarinCustomLexicon: '词' has invalid pinyin token 'zi6' (expected base+tone-digit, e.g. 'zi4')"},
      {"词 yo1", "MandarinCustomLexicon: '词' token 'yo1' parsed but MandarinBopomofoMap can't encode it"},
      {"\n# comment\n   \n  词  \n", "MandarinCustomLexicon: line 4 has no tokens: '词'"},
      {"a zi4\n中 zhong1\n\n#\n中 zhong4\n", "MandarinCustomLexicon: duplicate word '中' on line 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(MandarinCustomLexiconTest, ConvertsStringEntries) {
  const MandarinCustomLexicon lexicon(std::map<std::string, std::vector<std::string>>{{"中国", {"zhong1", "@ㄍ我2"}}});
  EXPECT_EQ(lexicon.entries().at("中国"), (Tokens{syllable("zhong", 1), Token::ofBopomofo("ㄍ我2")}));

  const struct {
    std::map<std::string, std::vector<std::string>> entries;
    std::string message;
  } cases[] = {
      {{{"", {"zhong1"}}}, "MandarinCustomLexicon: empty word"},
      {{{"中", {}}}, "MandarinCustomLexicon: '中' has no tokens"},
      {{{"中", {"zhong1", ""}}}, "MandarinCustomLexicon: '中' has an empty token"},
  };
  for (const auto& c : cases) {
    try {
      MandarinCustomLexicon bad(c.entries);
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const VorevoRevUvida& e) {
      EXPECT_EQ(e.text(), c.message);
    }
  }
}

TEST(MandarinCustomLexiconTest, MergedAndEmpty) {
  const auto base = MandarinCustomLexicon::parse("中国 zhong1 guo2\n银行 yin2 hang2");
  const auto update = MandarinCustomLexicon::parse("中国 zhong4 guo2\n中华人民 zhong1 hua2 ren2 min2");
  const auto merged = base.merged(update);
  EXPECT_EQ(merged.count(), 3u);
  EXPECT_EQ(merged.entries().at("中国"), (Tokens{syllable("zhong", 4), syllable("guo", 2)}));
  EXPECT_EQ(merged.entries().at("银行"), base.entries().at("银行"));
  EXPECT_EQ(merged.maxKeyCharCount(), 4);
  EXPECT_EQ(base.maxKeyCharCount(), 2);

  EXPECT_EQ(MandarinCustomLexicon::empty().count(), 0u);
  EXPECT_EQ(MandarinCustomLexicon::empty().maxKeyCharCount(), 0);
  EXPECT_TRUE(MandarinCustomLexicon::empty().isEmpty());
  EXPECT_EQ(MandarinCustomLexicon::parse("# nothing\n"), MandarinCustomLexicon::empty());
}

TEST(MandarinCustomLexiconTest, LoadsFiles) {
  testing::ScratchDir dir;
  // Lines ending in CR LF read like lines ending in LF.
  const auto crlf = MandarinCustomLexicon::load(dir.write("crlf.txt", "中国 zhong1 guo2\r\n银行 yin2 hang2\r\n"));
  EXPECT_EQ(crlf, MandarinCustomLexicon::parse("中国 zhong1 guo2\n银行 yin2 hang2\n"));

  const auto bad = dir.write("bad.txt", "中国 zhong1 guo2\n\xFF\xFE\n");
  try {
    MandarinCustomLexicon::load(bad);
    ADD_FAILURE() << "accepted invalid UTF-8";
  } catch (const VorevoRevUvida& e) {
    EXPECT_EQ(e.text(), "MandarinCustomLexicon: file is not valid UTF-8 at " + bad.string());
  }
  EXPECT_THROW(MandarinCustomLexicon::load(dir.path() / "missing.txt"), std::system_error);
}

}  // namespace mandarin_custom_lexicon_test
}  // namespace
}  // namespace sonveil
