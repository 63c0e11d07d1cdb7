#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"
#include "sonveil/tts/neutts/testing/neutts_test_models.h"

namespace sonveil {
namespace {
namespace neutts_tokenizer_test {

using Json = nlohmann::json;
using Ids = std::vector<int64_t>;

class NeuTtsTokenizerTest : public ::testing::Test {
 protected:
  NeuTtsBpeTokenizer make(const Json& j) { return NeuTtsBpeTokenizer(dir_.write("tokenizer.json", j.dump())); }
  std::string failure(const Json& j) {
    try {
      make(j);
    } catch (const NeuTtsBpeTokenizer::TokenizerError& e) {
      return e.description();
    }
    return "";
  }
  Json fixture() const { return Json::parse(testing::neuTtsTokenizerJson()); }
  testing::ScratchDir dir_;
};

TEST_F(NeuTtsTokenizerTest, EncodesPiecesWithTheDefaultPattern) {
  const auto tok = make(fixture());
  EXPECT_EQ(tok.splitPattern(), std::string(NeuTtsBpeTokenizer::defaultPattern));
  EXPECT_EQ(tok.mapBytes(" world").front(), "\u0120");  // the space is byte 32's character
  EXPECT_EQ(tok.encode("Hello world"), (Ids{103, 0, 'w' - 32, 'o' - 32, 'r' - 32, 'l' - 32, 'd' - 32}));
  // A special token written in the text is plain text.
  const Ids special = tok.encode("<|speech_0|>");
  EXPECT_EQ(std::find(special.begin(), special.end(), 1000), special.end());
  EXPECT_FALSE(special.empty());
  EXPECT_TRUE(tok.encode("\u00E9").empty());  // bytes without vocabulary entries vanish
  EXPECT_TRUE(tok.encode("").empty());
  EXPECT_EQ(tok.encode("12"), (Ids{'1' - 32, '2' - 32}));  // digits one at a time
  EXPECT_EQ(tok.addedTokens().at("<|speech_0|>"), 1000);
}

TEST_F(NeuTtsTokenizerTest, LongWordsEncodeInBoundedTime) {
  // 4 KB in one word took 8.4 s with one rescan of the word per merge; this is 40 KB.
  const auto tok = make(fixture());
  std::string word;
  for (int k = 0; k < 8000; ++k) word += "Hello";
  EXPECT_EQ(tok.encode(word), Ids(8000, 103));
  EXPECT_EQ(tok.encode(std::string(40000, 'l')), Ids(20000, 101));
}

TEST_F(NeuTtsTokenizerTest, MergesAsStringsOrPairs) {
  Json pairs = fixture();
  pairs["model"]["merges"] = Json::parse(R"([["H", "e"], ["l", "l"], ["He", "ll"], ["Hell", "o"]])");
  EXPECT_EQ(make(pairs).mergeRank(), make(fixture()).mergeRank());
  Json odd = fixture();
  odd["model"]["merges"] = Json::parse(R"([7, ["a", "b", "c"], "l l", "H e"])");
  const auto tok = make(odd);
  EXPECT_EQ(tok.mergeRank().size(), 2u);
  EXPECT_EQ(tok.mergeRank().at("l l"), 2);
  EXPECT_EQ(tok.mergeRank().at("H e"), 3);
}

TEST_F(NeuTtsTokenizerTest, SplitPatternFromThePreTokenizer) {
  Json nested = fixture();
  nested["pre_tokenizer"] = Json::parse(R"({"type": "Sequence", "pretokenizers": [
      {"type": "ByteLevel"}, {"type": "Split", "pattern": {"Regex": "\\p{L}+"}}]})");
  const auto tok = make(nested);
  EXPECT_EQ(tok.splitPattern(), "\\p{L}+");
  EXPECT_EQ(tok.encode("He llo"), (Ids{100, 101, 'o' - 32}));  // the space falls between matches

  Json plain = fixture();
  plain["pre_tokenizer"] = Json::parse(R"({"type": "Split", "pattern": {"String": " "}})");
  EXPECT_EQ(make(plain).splitPattern(), std::string(NeuTtsBpeTokenizer::defaultPattern));
  Json own = fixture();
  own["pre_tokenizer"] = Json::parse(R"({"type": "Split", "pattern": {"Regex": "\\d"}})");
  EXPECT_EQ(make(own).splitPattern(), "\\d");
}

TEST_F(NeuTtsTokenizerTest, LayoutFaults) {
  Json noVocab = fixture();
  noVocab["model"].erase("vocab");
  Json noMerges = fixture();
  noMerges["model"].erase("merges");
  Json neither = noVocab;
  neither["model"].erase("merges");
  EXPECT_EQ(failure(Json::array()), "Malformed tokenizer.json: root is not an object");
  EXPECT_EQ(failure(noVocab), "Malformed tokenizer.json: missing model.vocab");
  EXPECT_EQ(failure(noMerges), "Malformed tokenizer.json: missing model.merges");
  EXPECT_EQ(failure(neither), "Malformed tokenizer.json: missing model.vocab");
  EXPECT_THROW(NeuTtsBpeTokenizer(dir_.write("bad.json", "{")), nlohmann::json::parse_error);

  Json loose = fixture();
  loose["model"]["vocab"]["odd"] = "x";                       // skipped
  loose["added_tokens"].push_back({{"content", "<|noid|>"}});  // skipped
  const auto tok = make(loose);
  EXPECT_FALSE(tok.vocab().count("odd"));
  EXPECT_FALSE(tok.addedTokens().count("<|noid|>"));
  loose["added_tokens"].push_back(3);  // not all objects: no added tokens at all
  EXPECT_TRUE(make(loose).addedTokens().empty());
}

}  // namespace neutts_tokenizer_test
}  // namespace
}  // namespace sonveil
