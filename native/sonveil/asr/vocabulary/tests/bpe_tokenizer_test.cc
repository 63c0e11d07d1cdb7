#include "sonveil/asr/vocabulary/bpe_tokenizer.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/testing/temp_dir.h"

namespace sonveil {
namespace {
namespace bpe_tokenizer_test {

const std::string kMark = "\xE2\x96\x81";

// A tokenizer.json document with the given pieces, merges and added tokens.
std::string document(const nlohmann::json& vocab, const nlohmann::json& merges,
                     const nlohmann::json& added = nlohmann::json::array(), const std::string& type = "BPE") {
  return nlohmann::json{{"added_tokens", added}, {"model", {{"type", type}, {"vocab", vocab}, {"merges", merges}}}}
      .dump();
}

std::shared_ptr<const BpeTokenizer> helloTokenizer() {
  const nlohmann::json vocab = {{"<unk>", 0}, {kMark, 1},           {"h", 2},           {"e", 3},
                                {"l", 4},     {"o", 5},             {"w", 6},           {"r", 7},
                                {"d", 8},     {"he", 9},            {"ll", 10},         {kMark + "h", 11},
                                {kMark + "he", 12}, {"llo", 13},    {kMark + "w", 14},  {"or", 15}};
  const nlohmann::json merges = {kMark + " h", "h e", "l l", kMark + "h e", "ll o", kMark + " w", "o r"};
  return BpeTokenizer::fromJson(document(vocab, merges));
}

TEST(BpeTokenizerEncode, WordBoundaryChangesHowTheFirstWordMerges) {
  auto tokenizer = helloTokenizer();
  // ▁he llo ▁w or l d
  EXPECT_EQ(tokenizer->encode("Hello World", false, true), (std::vector<int64_t>{12, 13, 14, 15, 4, 8}));
  // he llo ▁w or l d
  EXPECT_EQ(tokenizer->encode("Hello World", false, false), (std::vector<int64_t>{9, 13, 14, 15, 4, 8}));
  EXPECT_EQ(tokenizer->encode("Hello World", true, true), tokenizer->encode("Hello World", false, true));
  EXPECT_EQ(tokenizer->encode("", false, true), (std::vector<int64_t>{1}));
  EXPECT_TRUE(tokenizer->encode("", false, false).empty());
}

TEST(BpeTokenizerEncode, MergeRules) {
  const nlohmann::json vocab = {{"a", 1}, {"b", 2}, {"aa", 3}, {"ab", 4}, {"x", 5}, {"y", 6},
                                {"z", 7}, {"xy", 8}, {"yz", 9}};
  // "y z" sits first and again last: its rank is the first position, so it beats "x y".
  auto tokenizer = BpeTokenizer::fromJson(document(vocab, {"y z", "a a", "x y", "a b", "y z"}));
  struct Case {
    std::string text;
    std::vector<int64_t> ids;
  };
  const std::vector<Case> cases = {
      {"abab", {4, 4}},     // every occurrence of the best pair merges in one pass
      {"aaa", {3, 1}},      // of overlapping occurrences the left one merges
      {"aaaa", {3, 3}},
      {"xyz", {5, 9}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenizer->encode(c.text, false, false), c.ids) << c.text;
}

TEST(BpeTokenizerEncode, SymbolToIdLookupOrder) {
  struct Case {
    std::string name;
    nlohmann::json vocab;
    nlohmann::json added;
    std::vector<int64_t> ids;  // of "hq"
  };
  const std::vector<Case> cases = {
      {"added tokens first", {{"h", 2}, {"<unk>", 0}}, {{{"content", "h"}, {"id", 40}}}, {40, 0}},
      {"unk from added tokens", {{"h", 2}, {"<unk>", 5}}, {{{"content", "<unk>"}, {"id", 7}}}, {2, 7}},
      {"unk from vocab", {{"h", 2}, {"<unk>", 5}}, nlohmann::json::array(), {2, 5}},
      {"no unk anywhere", {{"h", 2}}, nlohmann::json::array(), {2, 0}},
  };
  for (const auto& c : cases) {
    auto tokenizer = BpeTokenizer::fromJson(document(c.vocab, nlohmann::json::array(), c.added));
    EXPECT_EQ(tokenizer->encode("hq", false, false), c.ids) << c.name;
  }
}

TEST(BpeTokenizerEncode, LowerCasesAndAppliesCompatibilityNormalization) {
  const nlohmann::json vocab = {{"f", 1}, {"i", 2}, {"\xC3\xA9", 3}, {"<unk>", 0}};
  auto tokenizer = BpeTokenizer::fromJson(document(vocab, nlohmann::json::array()));
  EXPECT_EQ(tokenizer->encode("\xEF\xAC\x81", false, false), (std::vector<int64_t>{1, 2}));  // U+FB01 ligature
  EXPECT_EQ(tokenizer->encode("\xC3\x89", false, false), (std::vector<int64_t>{3}));         // É
  EXPECT_EQ(tokenizer->encode("E\xCC\x81", false, false), (std::vector<int64_t>{3}));        // E + combining acute
}

TEST(BpeTokenizerLoad, MergeStringsSplitAtTheFirstSpace) {
  auto tokenizer = BpeTokenizer::fromJson(
      document({{"a", 1}}, {"a b c", "ab", "a ", " a b", "x  y", ""}));
  const std::vector<std::pair<std::string, std::string>> expected = {{"a", "b c"}, {"a", "b"}, {"x", " y"}};
  EXPECT_EQ(tokenizer->merges(), expected);
}

TEST(BpeTokenizerLoad, AddedTokensOfOddShapesAreSkipped) {
  const nlohmann::json added = {{{"content", "a"}, {"id", 1}},
                                {{"content", 5}, {"id", 2}},
                                {{"content", "b"}, {"id", "3"}},
                                {{"content", "b"}, {"id", 1.5}},
                                {{"content", "a"}, {"id", 9}}};
  auto tokenizer = BpeTokenizer::fromJson(document({{"a", 1}}, nlohmann::json::array(), added));
  EXPECT_EQ(tokenizer->addedTokens(), (std::unordered_map<std::string, int64_t>{{"a", 9}}));
  // Not an array of objects: no added tokens at all.
  auto mixed = BpeTokenizer::fromJson(
      document({{"a", 1}}, nlohmann::json::array(), nlohmann::json::array({added[0], 7})));
  EXPECT_TRUE(mixed->addedTokens().empty());
  auto scalar = BpeTokenizer::fromJson(document({{"a", 1}}, nlohmann::json::array(), "none"));
  EXPECT_TRUE(scalar->addedTokens().empty());
}

TEST(BpeTokenizerLoad, LayoutErrors) {
  using Case = BpeTokenizer::Error::Case;
  struct Row {
    std::string name;
    std::string text;
    Case errorCase;
    std::string description;
  };
  const std::vector<Row> rows = {
      {"unigram", document({{"a", 1}}, nlohmann::json::array(), nlohmann::json::array(), "Unigram"),
       Case::unsupportedTokenizerType, "Unsupported tokenizer type: Unigram. Only 'BPE' is supported."},
      {"root array", "[1, 2]", Case::invalidJSON, "Invalid JSON: Root is not a dictionary"},
      {"no model", R"({"added_tokens": []})", Case::missingField, "Missing required field: model"},
      {"type not a string", R"({"model": {"type": 1, "vocab": {}, "merges": []}})", Case::missingField,
       "Missing required field: model.type"},
      {"no vocab", R"({"model": {"type": "BPE", "merges": []}})", Case::missingField,
       "Missing required field: model.vocab"},
      {"vocab of texts", R"({"model": {"type": "BPE", "vocab": {"a": "1"}, "merges": []}})", Case::missingField,
       "Missing required field: model.vocab"},
      {"merges as pairs", R"({"model": {"type": "BPE", "vocab": {"a": 1}, "merges": [["a", "b"]]}})",
       Case::missingField, "Missing required field: model.merges"},
      {"no merges", R"({"model": {"type": "BPE", "vocab": {"a": 1}}})", Case::missingField,
       "Missing required field: model.merges"},
  };
  for (const auto& row : rows) {
    try {
      BpeTokenizer::fromJson(row.text);
      ADD_FAILURE() << row.name << ": no error";
    } catch (const BpeTokenizer::Error& e) {
      EXPECT_EQ(e.errorCase(), row.errorCase) << row.name;
      EXPECT_EQ(e.description(), row.description) << row.name;
    }
  }
  EXPECT_THROW(BpeTokenizer::fromJson("{\"model\": "), nlohmann::json::parse_error);
}

TEST(BpeTokenizerLoad, ReadsTheFolderFile) {
  platform::testing::TempDir dir("bpe");
  try {
    BpeTokenizer::load(dir.path());
    ADD_FAILURE() << "no error";
  } catch (const BpeTokenizer::Error& e) {
    EXPECT_EQ(e.errorCase(), BpeTokenizer::Error::Case::fileNotFound);
    EXPECT_EQ(e.description(), "tokenizer.json not found at " + (dir.path() / "tokenizer.json").string());
  }
  std::ofstream(dir.path() / "tokenizer.json") << document({{"a", 4}}, nlohmann::json::array());
  EXPECT_EQ(BpeTokenizer::load(dir.path())->encode("a", false, false), (std::vector<int64_t>{4}));
}

}  // namespace bpe_tokenizer_test
}  // namespace
}  // namespace sonveil
