#include <gtest/gtest.h>

#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"

namespace sonveil {
namespace {
namespace japanese_text_normalization_test {

TEST(JapaneseTextNormalizationTest, FoldingHalfWidthForms) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ｶﾞｷﾞ", "ガギ"},
      {"ｱｲｳ", "アイウ"},
      {"ﾊﾟﾝ｡", "パン。"},
      {"～5", "〜5"},
      {"～５", "〜５"},
      {"～a", "～a"},
      {"あ～", "あ～"},
      {"ＡＢＣ１", "ＡＢＣ１"},
      {"ｶ～1ｷ", "カ〜1キ"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JapaneseCutlet::foldingHalfWidthForms(c.text), c.folded) << c.text;
}

TEST(JapaneseTextNormalizationTest, Normalize) {
  const struct {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"10〜20", " じゅうから にじゅう"},
      {"10～20", " じゅうから にじゅう"},
      {"３個", " さん個"},
      {"1,000円", " いち, ゼロ円"},
      {"ㇰㇿ", "クロ"},
      {"〜あ", "〜あ"},
      {"～あ", "~あ"},
      {"ｶﾞ", "ガ"},
      {"ＡＢ", "AB"},
      {"あと5", "あと ご"},
      {"かな", "かな"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JapaneseCutlet::normalize(c.text), c.normalized) << c.text;
}

TEST(JapaneseTextNormalizationTest, DecimalDigitCharacters) {
  for (const char* yes : {"0", "９", "٣"}) EXPECT_TRUE(JapaneseCutlet::isDecimalDigit(yes)) << yes;
  for (const char* no : {"①", "²", "a", "", "12", "1\u20E3"}) EXPECT_FALSE(JapaneseCutlet::isDecimalDigit(no)) << no;
}

}  // namespace japanese_text_normalization_test
}  // namespace
}  // namespace sonveil
