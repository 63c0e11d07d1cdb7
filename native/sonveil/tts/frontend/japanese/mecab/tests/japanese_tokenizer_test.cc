#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"

#include <gtest/gtest.h>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/frontend/testing/mecab_fixture.h"

namespace sonveil {
namespace {
namespace japanese_tokenizer_test {

using Word = JapaneseTokenizer::Word;

std::vector<std::string> surfaces(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w.surface);
  return out;
}

class JapaneseTokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVIK_REQUIRE_MECAB_FIXTURE();
    tokenizer_ = std::make_unique<JapaneseTokenizer>(
        std::make_shared<const JapaneseMecabDictionary>(testing::mecabFixtureDir()));
  }
  std::vector<Word> tokenize(const std::string& text) const { return tokenizer_->tokenize(text); }

  std::unique_ptr<JapaneseTokenizer> tokenizer_;
};

TEST_F(JapaneseTokenizerTest, EmptyAndWhiteSpaceOnly) {
  EXPECT_TRUE(tokenize("").empty());
  EXPECT_TRUE(tokenize(" \u3000\n\r\n\t").empty());
}

TEST_F(JapaneseTokenizerTest, DictionaryWordsWithReadings) {
  const auto words = tokenize("日本語です");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], (Word{"日本語", "ニホンゴ", "ニホンゴ", 2, false}));
  EXPECT_EQ(words[1], (Word{"です", "", "デス", 6, false}));
}

TEST_F(JapaneseTokenizerTest, WhiteSpaceMakesNoWordButNeighboursConnect) {
  // After a noun the particle reading of は is cheaper (matrix -10 against +20); at the start of
  // the text the noun reading is. White space must not restart the sentence.
  for (const char* text : {"日本\u3000は", "日本 は", "日本\nは", " 日本\r\nは "}) {
    const auto words = tokenize(text);
    ASSERT_EQ(words.size(), 2u) << text;
    EXPECT_EQ(words[0].pron, "ニッポン") << text;
    EXPECT_EQ(words[1].surface, "は") << text;
    EXPECT_EQ(words[1].pron, "ワ") << text;
  }
  const auto alone = tokenize("\u3000は");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].pron, "ハ");
}

TEST_F(JapaneseTokenizerTest, UnknownWordRules) {
  // A grouped category has no cap on its run.
  const auto run = tokenize("abcdefghijklmnopqrst");
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], (Word{"abcdefghijklmnopqrst", "", "", 5, true}));

  // Length 2: two kanji make one word; a kanji before kana only a one-character word.
  EXPECT_EQ(surfaces(tokenize("猫犬")), std::vector<std::string>{"猫犬"});
  EXPECT_EQ(surfaces(tokenize("猫が")), (std::vector<std::string>{"猫", "が"}));
  const auto kana = tokenize("ぬぬぬ");
  ASSERT_EQ(kana.size(), 1u);
  EXPECT_TRUE(kana[0].isUnknown);
  EXPECT_EQ(kana[0].charType, 6);

  // Invalid bytes read as U+FFFD of the DEFAULT category.
  const auto bad = tokenize("\xFF");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].surface, "\uFFFD");
}

TEST_F(JapaneseTokenizerTest, CategoryIndexOutsideTheMaskMatchesNothing) {
  testing::ScratchDir dir;
  testing::copyMecabFixture(dir);
  std::string chars = readFileContents(dir.path() / "char.bin");
  const std::size_t mapOffset = 4 + 32 * 8;
  // Ω: default category 20, all mask bits, group, length 3. β: category 40.
  const auto patch = [&](char32_t c, std::uint32_t category) {
    const std::uint32_t record = 0x3FFFFu | (category << 18) | (3u << 26) | (1u << 30);
    for (int i = 0; i < 4; ++i) chars[mapOffset + 4 * c + i] = static_cast<char>(record >> (8 * i));
  };
  patch(U'Ω', 20);
  patch(U'β', 40 & 0xFF);
  dir.write("char.bin", chars);
  const JapaneseTokenizer tokenizer(std::make_shared<const JapaneseMecabDictionary>(dir.path()));
  for (const char* text : {"ΩΩΩ", "βββ"}) {
    const auto words = tokenizer.tokenize(text);
    ASSERT_EQ(words.size(), 3u) << text;
    for (const auto& w : words) {
      EXPECT_TRUE(w.isUnknown);
      EXPECT_EQ(w.charType, text[1] == '\xA9' ? 20 : 40);
    }
  }
}

TEST_F(JapaneseTokenizerTest, EqualCostsKeepTheEarlierNode) {
  // か+き and かき cost the same; the node added first (かき) wins, at a later word and at the end.
  EXPECT_EQ(surfaces(tokenize("かきく")), (std::vector<std::string>{"かき", "く"}));
  EXPECT_EQ(surfaces(tokenize("かき")), std::vector<std::string>{"かき"});
}

TEST_F(JapaneseTokenizerTest, SurfacesConcatenateToTheInputWithoutWhiteSpace) {
  const std::string text = " 日本語は　です\nね、ABC 猫かきく。";
  std::string joined;
  for (const auto& w : tokenize(text)) {
    EXPECT_FALSE(w.surface.empty());
    joined += w.surface;
  }
  EXPECT_EQ(joined, "日本語はですね、ABC猫かきく。");
}

}  // namespace japanese_tokenizer_test
}  // namespace
}  // namespace sonveil
