#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_bopomofo_map.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_erhua.h"
#include "sonveil/tts/kokoro/mandarin/tests/syllable_print.h"

namespace sonveil {
namespace {
namespace mandarin_bopomofo_test {

using Syllable = MandarinPinyinNormalizer::Syllable;

TEST(MandarinBopomofoMapTest, Encode) {
  const struct {
    const char* syllable;
    int tone;
    bool erhua;
    std::optional<std::string> out;
  } cases[] = {
      {"zhong", 1, false, "ㄓ中1"},
      {"shi", 4, false, "ㄕ十4"},
      {"zi", 4, false, "ㄗㄭ4"},
      {"ri", 4, false, "ㄖ十4"},
      {"ju", 3, false, "ㄐㄩ3"},
      {"jun", 4, false, "ㄐ云4"},
      {"xuan", 2, false, "ㄒ元2"},
      {"que", 4, false, "ㄑ月4"},
      {"qiu", 1, false, "ㄑ又1"},
      {"gui", 4, false, "ㄍ为4"},
      {"lun", 2, false, "ㄌ文2"},
      {"lv", 4, false, "ㄌㄩ4"},
      {"yuan", 2, false, "元2"},
      {"wu", 3, false, "ㄨ3"},
      {"er", 2, false, "ㄦ2"},
      {"ai", 4, false, "ㄞ4"},
      {"hua", 1, true, "ㄏ穵ㄦ1"},  // ㄦ before the digit
      {"m", 2, false, "ㄇ2"},        // empty final
      {"ma", 0, false, "ㄇㄚ"},
      {"ma", 6, false, "ㄇㄚ"},
      {"ma", 5, false, "ㄇㄚ5"},
      {"yo", 1, false, std::nullopt},
      {"hello", 1, false, std::nullopt},
      {"", 1, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MandarinBopomofoMap::encode(c.syllable, c.tone, c.erhua), c.out) << c.syllable << c.tone;
  }
}

TEST(MandarinBopomofoMapTest, TablesHaveTheirSizes) {
  EXPECT_EQ(MandarinBopomofoMap::initialMap().size(), 21u);
  EXPECT_EQ(MandarinBopomofoMap::finalMap().size(), 38u);
  EXPECT_EQ(MandarinBopomofoMap::allowedPunctuation().size(), 15u);
  EXPECT_TRUE(MandarinBopomofoMap::allowedPunctuation().contains("\u2026"));
  EXPECT_TRUE(MandarinBopomofoMap::allowedPunctuation().contains(" "));
  EXPECT_FALSE(MandarinBopomofoMap::allowedPunctuation().contains("\uFF0C"));
}

std::vector<std::string> chars(const char* s) { return unicode::characters(s); }

TEST(MandarinErhuaTest, IsSuffix) {
  const struct {
    const char* word;
    const char* preceding;
    bool suffix;
  } cases[] = {
      {"儿", "女", false},      // 女儿
      {"儿", "一点", true},     // 一点儿
      {"儿", "", false},        // nothing before it
      {"小院儿", "", true},     // always erhua
      {"婴幼儿", "", false},    // never
      {"幼儿", "", false},
      {"老婴儿", "", false},    // its last two characters are a never-word
      {"小院兒", "", true},     // 兒 reads as 儿
      {"女兒", "", false},
      {"兒", "女", false},
      {"儿", "我们的女", false}, // only the last two characters before it count
      {"好玩", "", false},      // no 儿 at the end
      {"", "女", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MandarinErhua::isSuffix(chars(c.word), chars(c.preceding)), c.suffix)
        << c.word << " after " << c.preceding;
  }
}

TEST(MandarinErhuaTest, Merge) {
  Syllable hua{"hua", 1, false, false};
  Syllable er{"er", 2, false, true};

  std::vector<Syllable> s = {hua, er};
  MandarinErhua::merge(s);
  EXPECT_EQ(s, (std::vector<Syllable>{{"hua", 1, true, false}}));

  s = {er, er};  // an er never takes the suffix
  MandarinErhua::merge(s);
  EXPECT_EQ(s, (std::vector<Syllable>{er, er}));

  Syllable plainEr{"er", 2, false, false};
  s = {hua, plainEr};  // not flagged
  MandarinErhua::merge(s);
  EXPECT_EQ(s.size(), 2u);

  // Walking from the end: each suffix merges into its own syllable.
  Syllable dian{"dian", 3, false, false};
  s = {hua, er, dian, er};
  MandarinErhua::merge(s);
  EXPECT_EQ(s, (std::vector<Syllable>{{"hua", 1, true, false}, {"dian", 3, true, false}}));

  s = {er};
  MandarinErhua::merge(s);
  EXPECT_EQ(s, (std::vector<Syllable>{er}));
}

}  // namespace mandarin_bopomofo_test
}  // namespace
}  // namespace sonveil
