#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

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

// What a call sees of an earlier call on the same thread (its kept buffers) must not matter:
// a short text after a long one, and two dictionaries whose unknown words differ, alternating.
TEST_F(JapaneseTokenizerTest, CallsOnOneThreadDoNotSeeEachOther) {
  testing::ScratchDir dir;
  testing::copyMecabFixture(dir);
  std::string chars = readFileContents(dir.path() / "char.bin");
  // Category 5 (ALPHA) renamed to a name the unknown lexicon lacks: Latin text has no path.
  chars.replace(4 + 32 * 5, 32, std::string("NOPE") + std::string(28, '\0'));
  dir.write("char.bin", chars);
  const JapaneseTokenizer other(std::make_shared<const JapaneseMecabDictionary>(dir.path()));

  const std::vector<std::string> texts = {
      "日本語です abcd ね、かきく。" + std::string(200, 'x') + "ぬぬ日本は", "abcd", "かき", "日本\u3000は", "abcde日本"};
  std::vector<std::vector<Word>> fresh, freshOther;
  std::thread([&] {
    for (const auto& t : texts) fresh.push_back(tokenize(t));
  }).join();
  for (const auto& t : texts) {
    std::thread([&] { freshOther.push_back(other.tokenize(t)); }).join();
  }
  ASSERT_EQ(surfaces(fresh[1]), std::vector<std::string>{"abcd"});
  ASSERT_TRUE(freshOther[1].empty());
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(tokenize(texts[i]), fresh[i]) << texts[i];
      EXPECT_EQ(other.tokenize(texts[i]), freshOther[i]) << texts[i];
    }
  }
}

TEST_F(JapaneseTokenizerTest, ParallelCallsGiveTheSerialResults) {
  const std::vector<std::string> texts = {"日本語です", "abc 猫かきく。", "今日はいった", "\u3000は", "ぬぬぬっす"};
  std::vector<std::vector<Word>> expected;
  for (const auto& t : texts) expected.push_back(tokenize(t));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      for (int i = 0; i < 500; ++i) {
        const std::size_t j = static_cast<std::size_t>(i + k) % texts.size();
        if (tokenize(texts[j]) != expected[j]) ++mismatches[static_cast<std::size_t>(k)];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// The mecab command on the full system dictionary: every line must give the same words, and
// dictionary words the same feature fields 1 and 2. Skips when the command or the dictionary is
// not installed (Debian mecab, mecab-ipadic-utf8).
TEST(JapaneseTokenizerAgainstMecab, SameWordsAsTheMecabCommand) {
  const std::filesystem::path dict = "/var/lib/mecab/dic/ipadic-utf8";
  if (!std::filesystem::exists(dict / "sys.dic")) GTEST_SKIP() << "no mecab-ipadic-utf8";
  if (std::system("mecab --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no mecab command";
  const std::vector<std::string> lines = {
      "今日は良い天気ですね。",
      "2024年3月15日、午後3時から会議が始まります。",
      "iPhoneとAndroidのどちらが好きですか？",
      "「本当に？」と彼女は言った。",
      "コンピューターサイエンスの研究者が新しいアルゴリズムを発表した。",
      "ＡＩ技術の発展により、社会は大きく変わるだろう。",
      "ｶﾀｶﾅの半角文字も混ざっています。",
      "彼は 東京 に 住んで いる。",
      "\tタブで始まる行、価格は1,500円（税込）です。",
      "すもももももももものうち。",
      "メールアドレスはtest@example.comです。",
      "絵文字😀を含む文。",
      "鬱蒼とした森の中で、魑魅魍魎が跋扈していた。",
      "ｘｙｚと123と４５６。",
  };
  testing::ScratchDir dir;
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  const auto in = dir.write("in.txt", input);
  const auto out = dir.path() / "out.txt";
  const std::string command = "mecab -d " + dict.string() +
                              " '--node-format=%m\\t%f[1]\\t%f[2]\\n' '--unk-format=%m\\t?\\n' "
                              "'--eos-format=EOS\\n' -o " + out.string() + " " + in.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::istringstream theirs(readFileContents(out));
  const JapaneseTokenizer tokenizer(std::make_shared<const JapaneseMecabDictionary>(dict));
  for (const auto& line : lines) {
    std::vector<std::string> expected;
    for (std::string row; std::getline(theirs, row) && row != "EOS";) {
      // mecab writes "*" for an empty field.
      for (std::size_t star; (star = row.find("\t*")) != std::string::npos &&
                             (star + 2 == row.size() || row[star + 2] == '\t');) {
        row.erase(star + 1, 1);
      }
      expected.push_back(row);
    }
    ASSERT_FALSE(expected.empty()) << line;
    std::vector<std::string> ours;
    for (const auto& w : tokenizer.tokenize(line)) {
      ours.push_back(w.surface + (w.isUnknown ? "\t?" : "\t" + w.pron + "\t" + w.kana));
    }
    EXPECT_EQ(ours, expected) << line;
  }
}

}  // namespace japanese_tokenizer_test
}  // namespace
}  // namespace sonveil
