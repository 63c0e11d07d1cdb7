#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_normalizer.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_tone_sandhi.h"
#include "sonveil/tts/kokoro/mandarin/tests/syllable_print.h"

namespace sonveil {
namespace {
namespace mandarin_pinyin_test {

using Syllable = MandarinPinyinNormalizer::Syllable;
using WordRange = MandarinToneSandhiPOS::WordRange;

Syllable syl(const std::string& base, int tone) { return Syllable{base, tone, false, false}; }

// "bu4 shi4" -> syllables; tones 0-9 as the last character.
std::vector<Syllable> syls(const std::vector<std::string>& written) {
  std::vector<Syllable> out;
  for (const auto& w : written) out.push_back(syl(w.substr(0, w.size() - 1), w.back() - '0'));
  return out;
}

std::vector<std::string> written(const std::vector<Syllable>& s) {
  std::vector<std::string> out;
  for (const auto& x : s) out.push_back(x.base + std::to_string(x.tone));
  return out;
}

TEST(MandarinPinyinNormalizerTest, NormalizeReadsToneMarks) {
  const struct {
    const char* in;
    const char* base;
    int tone;
  } cases[] = {
      {"zh\u014Dng", "zhong", 1},       // precomposed ō
      {"zho\u0304ng", "zhong", 1},      // o + combining macron
      {"l\u01DC", "lv", 4},             // ǜ
      {"\u00FC", "v", 5},               // ü alone keeps the tone found so far
      {"n\u00FC\u0301", "nv", 2},     // ü + combining acute is canonically ǘ
      {"\u0100", "\u0100", 5},          // upper-case Ā is not in the table
      {"ma", "ma", 5},
      {"h\u01CEo\u00E0", "haoa", 4},    // a later mark overrides
      {"\u1E3F", "m", 2},               // ḿ
      {"\u0148", "n", 3},               // ň
      {"", "", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MandarinPinyinNormalizer::normalize(c.in), syl(c.base, c.tone)) << c.in;
  }
}

TEST(MandarinPinyinNormalizerTest, ParseDigitForm) {
  const struct {
    const char* in;
    std::optional<Syllable> out;
  } cases[] = {
      {"Zhong1", syl("zhong", 1)},
      {"lv4", syl("lv", 4)},
      {"l\u00FC4", syl("lv", 4)},
      {"L\u00DC4", syl("lv", 4)},  // full case mapping before the letter test
      {"ma5", syl("ma", 5)},
      {"er2", syl("er", 2)},
      {"r5", syl("r", 5)},
      {"ma0", std::nullopt},
      {"ma6", std::nullopt},
      {"ma", std::nullopt},
      {"zh\u014Dng1", std::nullopt},
      {"xian1'", std::nullopt},
      {"xi'an1", std::nullopt},
      {"1", std::nullopt},
      {"", std::nullopt},
      {"ma\uFF11", std::nullopt},  // full-width digit
  };
  for (const auto& c : cases) EXPECT_EQ(MandarinPinyinNormalizer::parseDigitForm(c.in), c.out) << c.in;
}

TEST(MandarinToneSandhiTest, Apply) {
  const struct {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"bu4", "shi4"}, {"bu2", "shi4"}},
      {{"bu4", "hao3"}, {"bu4", "hao3"}},
      {{"yi1", "ge4"}, {"yi2", "ge4"}},
      {{"yi1", "tian1"}, {"yi4", "tian1"}},
      {{"yi1", "nian2"}, {"yi4", "nian2"}},
      {{"yi1", "qi3"}, {"yi4", "qi3"}},
      {{"di4", "yi1"}, {"di4", "yi1"}},
      {{"yi1", "de5"}, {"yi1", "de5"}},
      {{"yi1", "bu4", "yao4"}, {"yi2", "bu2", "yao4"}},  // each rule reads the unchanged next tone
      {{"ni3", "hao3"}, {"ni2", "hao3"}},
      {{"wo3", "ye3", "hen3", "hao3"}, {"wo2", "ye2", "hen2", "hao3"}},
      {{"hao3", "de5", "hao3"}, {"hao3", "de5", "hao3"}},
      {{"yi1", "qi3", "lai2"}, {"yi4", "qi3", "lai2"}},
      {{"hao3"}, {"hao3"}},
      {{"bu4"}, {"bu4"}},
      {{"ma7", "ma7"}, {"ma7", "ma7"}},
  };
  for (const auto& c : cases) {
    auto s = syls(c.in);
    MandarinToneSandhi::apply(s);
    EXPECT_EQ(written(s), c.out) << ::testing::PrintToString(c.in);
  }
}

TEST(MandarinToneSandhiPOSTest, Apply) {
  const struct {
    std::vector<std::string> in;
    std::vector<WordRange> words;
    std::vector<std::string> tags;
    std::vector<std::string> out;
  } cases[] = {
      {{"shi4", "bu4", "shi4"}, {{0, 1}, {1, 2}, {2, 3}}, {"v", "d", "v"}, {"shi4", "bu4", "shi4"}},
      {{"bu4", "shi4"}, {{0, 1}, {1, 2}}, {"d", "v"}, {"bu2", "shi4"}},
      {{"yi1", "ge4"}, {{0, 1}, {1, 2}}, {"m", "q"}, {"yi1", "ge4"}},
      {{"yi1", "ge4"}, {{0, 1}, {1, 2}}, {"d", "q"}, {"yi2", "ge4"}},
      {{"yi1", "ge4"}, {{0, 2}}, {"m"}, {"yi2", "ge4"}},
      {{"ni3", "hao3"}, {{0, 1}, {1, 2}}, {"r", "a"}, {"ni2", "hao3"}},  // boundary pass
      {{"a3", "b3", "c3"}, {{0, 2}, {2, 3}}, {"x", "x"}, {"a2", "b2", "c3"}},
      {{"a3", "b3", "c3"}, {{0, 1}, {1, 3}}, {"x", "x"}, {"a3", "b2", "c3"}},
      {{"a3", "b3"}, {}, {}, {"a3", "b3"}},  // no words: no third-tone change
      {{"a3", "b3"}, {{0, 5}, {-3, 0}}, {"x", "x"}, {"a2", "b3"}},  // positions outside are ignored
      {{"yi1"}, {{0, 1}}, {"d"}, {"yi1"}},
  };
  for (const auto& c : cases) {
    auto s = syls(c.in);
    MandarinToneSandhiPOS::apply(s, c.words, c.tags);
    EXPECT_EQ(written(s), c.out) << ::testing::PrintToString(c.in) << " " << ::testing::PrintToString(c.words);
  }
}

}  // namespace mandarin_pinyin_test
}  // namespace
}  // namespace sonveil
