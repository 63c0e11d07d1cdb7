#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_tokenizer.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_tokenizer_test {

using Json = nlohmann::json;
using Ids = std::vector<int64_t>;

Json fixture() {
  return Json::parse(R"({
    "added_tokens": [
      {"id": 2, "content": "[SPACE]", "special": true},
      {"id": 3, "content": "[en]"},
      {"id": 4, "content": "[de]"},
      {"id": 26, "content": "xy"}
    ],
    "model": {
      "vocab": {"[UNK]": 9, "[SPACE]": 2, "[en]": 3, "[de]": 4, "h": 10, "e": 11, "l": 12, "o": 13,
                "he": 14, "ll": 15, "hell": 16, "hello": 17, "w": 18, "r": 19, "d": 20, ",": 21,
                ".": 22, "\u0301": 23, "!": 24, "x": 27, "y": 28, "[": 29, "]": 30},
      "merges": ["h e", "l l", "he ll", "hell o"]
    }
  })");
}

class ChatterboxTokenizerTest : public ::testing::Test {
 protected:
  ChatterboxTokenizer make(const Json& j) { return ChatterboxTokenizer(dir_.write("tok.json", j.dump())); }
  std::string failure(const Json& j) {
    try {
      make(j);
    } catch (const ChatterboxError& e) {
      return e.message();
    }
    return "";
  }
  testing::ScratchDir dir_;
};

TEST(ChatterboxTokenizerPuncNorm, Table) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", "You need to add some text for me to talk."},
      {"   ", "."},
      {"hello", "Hello."},
      {" hello", "hello."},  // the first character was a space when capitalisation was tried
      {"Wait... what", "Wait,  what."},
      {"A - b", "A, b."},
      {"Hi !", "Hi !"},
      {"Done;", "Done,"},
      {"\u201CQuote\u201D \u2018it\u2019", "\"Quote\" 'it'."},
      {"A: b \u2014 c \u2013 d\u2026", "A, b - c - d,"},
      {"tabs\tand\n\nlines  ", "Tabs and lines."},
      {"\u00DFa", "SSa."},
      {"\u4F60\u597D\u3002", "\u4F60\u597D\u3002"},
      {"\u00BFQu\u00E9\uFF01", "\u00BFQu\u00E9\uFF01"},
      {"word ,", "Word,"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChatterboxTokenizer::puncNorm(c.in), c.out) << c.in;
}

TEST_F(ChatterboxTokenizerTest, EncodesWithLanguageTagSpacesAndMerges) {
  const auto tok = make(fixture());
  EXPECT_EQ(tok.encode("Hello world", "en"), (Ids{3, 17, 2, 18, 13, 19, 12, 20}));
  EXPECT_EQ(tok.encode("Hello world", "EN"), tok.encode("hello world", "en"));
  EXPECT_EQ(tok.encode("\u00E9", "de"), (Ids{4, 11, 23}));      // decomposed: e + combining acute
  EXPECT_EQ(tok.encode("hq!", "en"), (Ids{3, 10, 9, 24}));       // "q" is unknown
  EXPECT_EQ(tok.encode("he\tll", "en"), (Ids{3, 14, 15}));       // a tab is no [SPACE] and no token
  EXPECT_EQ(tok.encode("xy", "en"), (Ids{3, 27, 28}));            // "xy" does not start with "["
  EXPECT_EQ(tok.encode("[fr]h", "en"), (Ids{3, 29, 9, 19, 30, 10}));  // no such tag: plain text
  EXPECT_EQ(tok.unkId(), 9);
}

TEST_F(ChatterboxTokenizerTest, MergeListsAsStringsOrPairsRankAlike) {
  Json pairs = fixture();
  pairs["model"]["merges"] = Json::parse(R"([["h", "e"], ["l", "l"], ["he", "ll"], ["hell", "o"]])");
  EXPECT_EQ(make(pairs).mergeRank(), make(fixture()).mergeRank());
  EXPECT_EQ(make(pairs).encode("hello", "en"), (Ids{3, 17}));

  Json odd = fixture();
  odd["model"]["merges"] = Json::parse(R"([42, ["a"], "l l", ["h", "e"], "l l"])");
  const auto tok = make(odd);
  EXPECT_EQ(tok.mergeRank().size(), 2u);
  EXPECT_EQ(tok.mergeRank().at("h e"), 3);  // skipped elements keep their positions
  EXPECT_EQ(tok.mergeRank().at("l l"), 4);  // the later occurrence wins
}

TEST_F(ChatterboxTokenizerTest, LongWordsEncodeInBoundedTime) {
  // An 8 KB word took over a minute with one rescan of the word per merge.
  const auto tok = make(fixture());
  std::string word;
  for (int k = 0; k < 1600; ++k) word += "hello";
  Ids expected(1601, 17);
  expected[0] = 3;
  EXPECT_EQ(tok.encode(word, "en"), expected);
  EXPECT_EQ(tok.bpe(std::string(40000, 'l')), Ids(20000, 15));
}

TEST_F(ChatterboxTokenizerTest, UnknownIdWithoutUnkEntryIsOne) {
  Json j = fixture();
  j["model"]["vocab"].erase("[UNK]");
  const auto tok = make(j);
  EXPECT_EQ(tok.unkId(), 1);
  EXPECT_EQ(tok.encode("q", "en"), (Ids{3, 1}));
}

TEST_F(ChatterboxTokenizerTest, AddedTokensLongestFirst) {
  Json j = fixture();
  j["added_tokens"].push_back({{"id", 5}, {"content", "[en]x"}});
  const auto tok = make(j);
  EXPECT_EQ(tok.addedTokens().front().content, "[SPACE]");
  EXPECT_EQ(tok.addedTokens()[1].content, "[en]x");
  EXPECT_EQ(tok.encode("x", "en"), (Ids{5}));
}

TEST_F(ChatterboxTokenizerTest, ConstructionFaults) {
  Json noVocab = fixture();
  noVocab["model"].erase("vocab");
  Json badId = fixture();
  badId["model"]["vocab"]["z"] = 1.5;
  Json badAdded = fixture();
  badAdded["added_tokens"].push_back({{"content", "[x]"}});
  EXPECT_EQ(failure(noVocab), "tokenizer json missing model.vocab");
  EXPECT_EQ(failure(Json::array()), "tokenizer json missing model.vocab");
  EXPECT_EQ(failure(badId), "tokenizer json: non-integer id for vocab entry 'z'");
  EXPECT_EQ(failure(badAdded), "tokenizer json: malformed added_tokens entry");

  Json mixed = fixture();
  mixed["added_tokens"].push_back("[x]");  // not an array of objects: no added tokens at all
  EXPECT_TRUE(make(mixed).addedTokens().empty());
  Json wholeNumber = fixture();
  wholeNumber["model"]["vocab"]["z"] = 31.0;
  EXPECT_EQ(make(wholeNumber).vocab().at("z"), 31);
  EXPECT_THROW(ChatterboxTokenizer(dir_.write("bad.json", "{")), nlohmann::json::parse_error);
}

TEST_F(ChatterboxTokenizerTest, ValidateAgainstTheEmbeddingRows) {
  auto message = [&](const Json& j, int64_t rows) {
    try {
      make(j).validate(rows);
    } catch (const ChatterboxError& e) {
      return e.message();
    }
    return std::string();
  };
  EXPECT_EQ(message(fixture(), 31), "");
  EXPECT_EQ(message(fixture(), 30), "tokenizer vocab id 30 for ']' outside 0..<30");
  Json added = fixture();
  added["added_tokens"][3]["id"] = 31;
  EXPECT_EQ(message(added, 31), "tokenizer added-token id 31 for 'xy' outside 0..<31");
  Json tiny = Json::parse(R"({"model": {"vocab": {"a": 0}}})");
  EXPECT_EQ(message(tiny, 1), "tokenizer [UNK] id 1 out of range");
}

}  // namespace chatterbox_tokenizer_test
}  // namespace
}  // namespace sonveil
