#include <gtest/gtest.h>

#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"
#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"
#include "sonveil/tts/frontend/testing/mecab_fixture.h"

namespace sonveil {
namespace {
namespace japanese_phonemizer_test {

// Readings of the test dictionary: 日本 ニッポン -> ɲiʔpoɴ, です デス -> desɨ, ね -> ne,
// いっ -> iʔ, た -> ta, っす -> ʔsɨ; 猫 is an unknown kanji (no phonemes).
class JapanesePhonemizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVIK_REQUIRE_MECAB_FIXTURE();
    tokenizer_ = std::make_unique<JapaneseTokenizer>(
        std::make_shared<const JapaneseMecabDictionary>(testing::mecabFixtureDir()));
  }
  std::string run(const std::string& text, const std::unordered_set<std::string>& words = {}) const {
    return JapaneseCutlet::phonemize(text, *tokenizer_, words);
  }

  std::unique_ptr<JapaneseTokenizer> tokenizer_;
};

TEST_F(JapanesePhonemizerTest, Layout) {
  const struct {
    const char* text;
    const char* phonemes;
  } cases[] = {
      {"", ""},
      {"\u3000 ", ""},
      {"日本。です", "ɲiʔpoɴ. desɨ"},
      {"日本「です」日本", "ɲiʔpoɴ “desɨ” ɲiʔpoɴ"},
      {"日本（です）日本", "ɲiʔpoɴ «desɨ» ɲiʔpoɴ"},
      {"日本、です！", "ɲiʔpoɴ, desɨ!"},
      // The glottal stop joins the next consonant word...
      {"いった", "iʔta"},
      // ...but keeps a space before an opening quote.
      {"いっ「です」", "iʔ “desɨ”"},
      // A space before ʔ stays only after the listed punctuation.
      {"日本っす", "ɲiʔpoɴʔsɨ"},
      {"日本。っす", "ɲiʔpoɴ. ʔsɨ"},
      {"っす", "ʔsɨ"},
      // Unknown words without phonemes leave one collapsed space.
      {"日本猫です", "ɲiʔpoɴ desɨ"},
      {"猫", ""},
      // Latin words pass through; digits are read.
      {"ABC日本", "ABC ɲiʔpoɴ"},
      {"3日本", "saɴ ɲiʔpoɴ"},
      {"日本・です", "ɲiʔpoɴ desɨ"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.phonemes) << c.text;
}

TEST_F(JapanesePhonemizerTest, MergingWithTheWordSet) {
  // Merged tokens are one word: no space inside, and the nasal sees the next token's kana.
  EXPECT_EQ(run("日本です", {"日本です"}), "ɲiʔpondesɨ");
  EXPECT_EQ(run("日本です", {}), "ɲiʔpoɴ desɨ");
  // The longest group wins.
  EXPECT_EQ(run("日本ですね", {"日本です", "日本ですね"}), "ɲiʔpondesɨne");
  EXPECT_EQ(run("日本ですね", {"日本です"}), "ɲiʔpondesɨ ne");
  // Tokens of different character types are never merged.
  EXPECT_EQ(run("日本ABC", {"日本ABC"}), "ɲiʔpoɴ ABC");
}

}  // namespace japanese_phonemizer_test
}  // namespace
}  // namespace sonveil
