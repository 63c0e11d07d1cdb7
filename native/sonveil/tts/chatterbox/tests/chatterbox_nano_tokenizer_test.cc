#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_tokenizer.h"
#include "sonveil/tts/frontend/testing/scratch_dir.h"

namespace sonveil {
namespace {
namespace chatterbox_nano_tokenizer_test {

using Ids = std::vector<int64_t>;

const char* kVocab = R"({"H": 0, "e": 1, "l": 2, "o": 3, "He": 4, "ll": 5, "Hell": 6, "Hello": 7,
  "\u0120": 8, "w": 9, "r": 10, "d": 11, "\u0120w": 12, "or": 13, "\u0120wor": 14, "ld": 15, "\u0120world": 16,
  "!": 17, "\u00c3": 18, "\u00a9": 19, "a": 20, "b": 21})";
const char* kMerges = "#version: 0.2\nH e\nl l\nHe ll\nHell o\n\n\u0120 w\no r\n\u0120w or\nl d\n\u0120wor ld\n";
const char* kAdded = R"({"<|x|>": 100, "<|long|>": 101})";

class NanoTokenizerTest : public ::testing::Test {
 protected:
  ChatterboxNanoTokenizer make(const std::string& vocab = kVocab, const std::string& merges = kMerges,
                               const std::string& added = kAdded) {
    return ChatterboxNanoTokenizer(dir_.write("tokenizer/vocab.json", vocab),
                                   dir_.write("tokenizer/merges.txt", merges),
                                   dir_.write("tokenizer/added_tokens.json", added));
  }
  std::string failure(const std::function<void()>& call) {
    try {
      call();
    } catch (const ChatterboxError& e) {
      return e.message();
    }
    return "";
  }
  testing::ScratchDir dir_;
};

TEST(ChatterboxNanoTokenizerPuncNorm, Table) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", "You need to add some text for me to talk."},
      {"   ", ""},
      {"hello world", "Hello world."},
      {"Wait... now", "Wait... now."},
      {"Done;", "Done;."},
      {"Really?", "Really?"},
      {"Yes\u3002", "Yes\u3002."},
      {"a - b", "A - b."},
      {"A: b \u2014 c\u2026", "A, b - c,"},
      {"\u201Cq\u201D \u2018s\u2019  ", "\"q\" 's'."},
  };
  for (const auto& c : cases) EXPECT_EQ(ChatterboxNanoTokenizer::puncNorm(c.in), c.out) << c.in;
}

TEST(ChatterboxNanoTokenizerBytes, Gpt2ByteTable) {
  const auto table = ChatterboxNanoTokenizer::bytesToUnicode();
  EXPECT_EQ(table[32], "\u0120");   // space
  EXPECT_EQ(table[33], "!");
  EXPECT_EQ(table[0], "\u0100");
  EXPECT_EQ(table[127], "\u0121");
  EXPECT_EQ(table[173], "\u0143");  // the last of the 68 remapped bytes
  EXPECT_EQ(table[174], "\u00AE");
  EXPECT_EQ(table[255], "\u00FF");
}

TEST_F(NanoTokenizerTest, EncodesWordsWithTheirLeadingSpace) {
  const auto tok = make();
  EXPECT_EQ(tok.mergeRank().at("H e"), 0);  // the "#" header line is not ranked
  EXPECT_EQ(tok.mergeRank().size(), 9u);
  EXPECT_EQ(tok.encode("Hello world"), (Ids{7, 16}));
  EXPECT_EQ(tok.encode("Hello  world"), (Ids{7, 8, 16}));  // all but the last space stand alone
  EXPECT_EQ(tok.encode("Hello \u2603!"), (Ids{7, 8, 17}));  // the snowman's bytes have no ids
  EXPECT_EQ(tok.mapBytes("\u00E9"), (std::vector<std::string>{"\u00C3", "\u00A9"}));
  EXPECT_EQ(tok.encode("\u00E9"), (Ids{18, 19}));
  EXPECT_TRUE(tok.encode("").empty());
}

TEST_F(NanoTokenizerTest, AddedTokensMatchAnywhere) {
  const auto tok = make();
  EXPECT_EQ(tok.addedTokens().front().content, "<|long|>");
  EXPECT_EQ(tok.encode("ab<|x|>ba"), (Ids{20, 21, 100, 21, 20}));
  EXPECT_EQ(tok.encode("<|long|><|x|>"), (Ids{101, 100}));
}

TEST_F(NanoTokenizerTest, LongWordsEncodeInBoundedTime) {
  // 40 KB in one word took 81 s with one rescan of the word per merge.
  const auto tok = make();
  std::string word;
  for (int k = 0; k < 8000; ++k) word += "Hello";
  EXPECT_EQ(tok.encode(word), Ids(8000, 7));
  Ids spaced(20001, 5);
  spaced[0] = 8;  // the leading space has no merge
  EXPECT_EQ(tok.encode(" " + std::string(40000, 'l')), spaced);
}

TEST_F(NanoTokenizerTest, ManyAddedTokensOverLongTextInBoundedTime) {
  // 4,000 added tokens over 50,000 characters took 14 s when each was tried at each character.
  nlohmann::json added = nlohmann::json::object();
  for (int k = 0; k < 4000; ++k) added["<|t" + std::to_string(k) + "|>"] = 1000 + k;
  const auto tok = make(kVocab, kMerges, added.dump());
  std::string text;
  Ids expected;
  while (text.size() < 50000) {
    text += "<|t3999|>ab<|t7|>";
    expected.insert(expected.end(), {4999, 20, 21, 1007});
  }
  EXPECT_EQ(tok.encode(text), expected);
}

TEST_F(NanoTokenizerTest, ConstructionFaultsNameTheFile) {
  EXPECT_EQ(failure([&] { make("[]"); }), "vocab.json: not an object");
  EXPECT_EQ(failure([&] { make(R"({"a": "1"})"); }), "vocab.json: non-integer id for 'a'");
  EXPECT_EQ(failure([&] { make(kVocab, kMerges, "3"); }), "added_tokens.json: not an object");
  EXPECT_EQ(failure([&] { make(kVocab, kMerges, R"({"<x>": 2.5})"); }), "added_tokens.json: non-integer id for '<x>'");
  EXPECT_THROW(make("{"), nlohmann::json::parse_error);
}

TEST_F(NanoTokenizerTest, ValidateAgainstTheEmbeddingRows) {
  const auto tok = make();
  EXPECT_NO_THROW(tok.validate(102));
  EXPECT_EQ(failure([&] { tok.validate(101); }), "added-token id 101 for '<|long|>' outside 0..<101");
  EXPECT_EQ(failure([&] { make(R"({"a": 50276})").validate(50276); }), "vocab id 50276 for 'a' outside 0..<50276");
  EXPECT_EQ(failure([&] { make(kVocab, kMerges, R"({"<|s|>": 50276})").validate(50276); }),
            "added-token id 50276 for '<|s|>' outside 0..<50276");
}

}  // namespace chatterbox_nano_tokenizer_test
}  // namespace
}  // namespace sonveil
