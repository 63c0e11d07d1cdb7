#include "sonveil/asr/vocabulary/custom_vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

namespace sonveil {
namespace {
namespace custom_vocabulary_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Strings = std::vector<std::string>;

class VocabularyFiles : public ::testing::Test {
 protected:
  fs::path write(const std::string& text) {
    const fs::path path = dir_.path() / ("vocabulary-" + std::to_string(count_++));
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  platform::testing::TempDir dir_{"vocabulary"};
  int count_ = 0;
};

void expectDefaults(const CustomVocabularyContext& context) {
  EXPECT_EQ(context.alpha, 0.5f);
  EXPECT_EQ(context.minCtcScore, -12.0f);
  EXPECT_EQ(context.minSimilarity, 0.52f);
  EXPECT_EQ(context.minCombinedConfidence, 0.54f);
  EXPECT_EQ(context.minTermLength, 3);
}

TEST(CustomVocabularyTerm, ClampsItsSimilarityAndLowerCases) {
  EXPECT_EQ(CustomVocabularyTerm("x", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.7f).minSimilarity(), 1.0f);
  EXPECT_EQ(CustomVocabularyTerm("x", std::nullopt, std::nullopt, std::nullopt, std::nullopt, -0.2f).minSimilarity(), 0.0f);
  EXPECT_EQ(CustomVocabularyTerm("x", std::nullopt, std::nullopt, std::nullopt, std::nullopt, NAN).minSimilarity(), 0.0f);
  EXPECT_EQ(CustomVocabularyTerm("x").minSimilarity(), std::nullopt);
  EXPECT_EQ(CustomVocabularyTerm("ÉCOLE Straße").textLowercased(), "école straße");
}

TEST(CustomVocabularyTerm, JsonLeavesAbsentFieldsOut) {
  const CustomVocabularyTerm term("Ada", 2.5f, Strings{"ada"}, std::nullopt, std::vector<int64_t>{3, 4}, 0.7f);
  const nlohmann::json written = term;
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (Strings{"aliases", "ctcTokenIds", "minSimilarity", "text", "weight"}));
  EXPECT_EQ(written["minSimilarity"].get<float>(), 0.7f);
  EXPECT_EQ(termFromJson(written), term);
  EXPECT_EQ(nlohmann::json(CustomVocabularyTerm("B")).dump(), R"({"text":"B"})");

  const auto read = termFromJson(nlohmann::json::parse(R"({"text": "x", "tokenIds": [1, 2.0], "extra": {"a": 1},
                                                          "weight": null})"));
  EXPECT_EQ(read.tokenIds(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(read.weight(), std::nullopt);
  for (const char* bad : {R"({"weight": 1})", R"({"text": 5})", R"({"text": "x", "tokenIds": [1.5]})",
                          R"({"text": "x", "ctcTokenIds": "1"})", R"({"text": "x", "aliases": [1]})",
                          R"({"text": "x", "weight": "heavy"})", R"({"text": "x", "weight": 1e300})", R"([1])"}) {
    EXPECT_THROW(termFromJson(nlohmann::json::parse(bad)), nlohmann::json::exception) << bad;
  }
}

TEST_F(VocabularyFiles, SanitizationWarningsInJson) {
  struct Case {
    std::string text;
    std::optional<std::string> kept;  // none: skipped
    Lines warnings;                   // logged lines
  };
  const std::vector<Case> cases = {
      {"  Ada  ", "  Ada  ", {}},
      {"Foo\tBar", "FooBar", {"Term 'Foo\tBar': contains control characters"}},
      {"\n", std::nullopt,
       {"Term '\n': contains control characters", "Term '\n' is empty after sanitization, skipping"}},
      {"Zo\xC3\xAB", "Zo\xC3\xAB", {"Term 'Zo\xC3\xAB': contains diacritics - consider adding ASCII alias"}},
      {"R2D2", "R2D2", {"Term 'R2D2': contains numbers, contains unusual characters"}},
      {"rock-'n'-roll", "rock-'n'-roll", {}},
      {"a\xE2\x80\x8B\xC2\xA0" "b\r\nc", "a\xE2\x80\x8B" "bc",
       {"Term 'a\xE2\x80\x8B\xC2\xA0" "b\r\nc': contains control characters, contains unusual characters"}},
  };
  for (const auto& c : cases) {
    const nlohmann::json document = {{"terms", {{{"text", c.text}}}}};
    testing::LogCapture log;
    const auto context = CustomVocabularyContext::load(write(document.dump()));
    EXPECT_EQ(log.lines("CustomVocabulary"), c.warnings) << c.text;
    if (c.kept) {
      ASSERT_EQ(context.terms.size(), 1u) << c.text;
      EXPECT_EQ(context.terms[0].text(), *c.kept);
    } else {
      EXPECT_TRUE(context.terms.empty()) << c.text;
    }
  }
}

TEST_F(VocabularyFiles, JsonTermsThresholdsAndAliases) {
  const auto context = CustomVocabularyContext::load(write(R"({
    "minTermLength": 5,
    "terms": [
      {"text": "Ada", "aliases": ["Lovelace", "\t", "A\nda"], "tokenIds": [7], "ctcTokenIds": [8, 9],
       "weight": 3, "minSimilarity": 1.7},
      {"text": "Bo", "aliases": [], "minSimilarity": -0.2},
      {"text": "Cy", "aliases": ["\t"]},
      {"text": "\u00a0"}
    ]})"));
  expectDefaults({{}, context.alpha, context.minCtcScore, context.minSimilarity, context.minCombinedConfidence, 3});
  EXPECT_EQ(context.minTermLength, 5);
  ASSERT_EQ(context.terms.size(), 4u);
  EXPECT_EQ(context.terms[0].aliases(), (Strings{"Lovelace", "Ada"}));
  EXPECT_EQ(context.terms[0].tokenIds(), (std::vector<int64_t>{7}));
  EXPECT_EQ(context.terms[0].ctcTokenIds(), (std::vector<int64_t>{8, 9}));
  EXPECT_EQ(context.terms[0].weight(), 3.0f);
  EXPECT_EQ(context.terms[0].minSimilarity(), 1.0f);
  EXPECT_EQ(context.terms[1].aliases(), std::nullopt);
  EXPECT_EQ(context.terms[1].minSimilarity(), 0.0f);
  EXPECT_EQ(context.terms[2].aliases(), std::nullopt);
  // A no-break space is white space but no control character: it stays.
  EXPECT_EQ(context.terms[3].text(), "\u00a0");

  const auto custom = CustomVocabularyContext::load(write(
      R"({"alpha": 0.1, "minCtcScore": -3, "minSimilarity": 0.9, "minCombinedConfidence": 0.2, "terms": []})"));
  EXPECT_EQ(custom, (CustomVocabularyContext{{}, 0.1f, -3.0f, 0.9f, 0.2f, 3}));

  for (const char* bad : {R"({"terms": [{"weight": 1}]})", R"({"alpha": 1})", R"({"terms": {}})", "[]",
                          R"({"terms": [], "minTermLength": 2.5})", "{\"terms\": ["}) {
    EXPECT_THROW(CustomVocabularyContext::load(write(bad)), nlohmann::json::exception) << bad;
  }
  EXPECT_THROW(CustomVocabularyContext::load(dir_.path() / "missing"), std::system_error);
}

TEST_F(VocabularyFiles, LineFormat) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::optional<Strings>>> terms;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"blank", " \t\r\n\n  ", {}},
      {"comments only", "# one\n   # two\n", {}},
      {"trimmed", "  Ada  \n", {{"Ada", std::nullopt}}},
      {"comment rules", "  # note\nnote # x\n#x: y", {{"note # x", std::nullopt}}},
      {"colon and comma rules", "Foo:\n: Bar\nFoo: Bar,, Baz ,\na:b:c\nQux : \t, ,",
       {{"Foo", std::nullopt}, {"Foo", Strings{"Bar", "Baz"}}, {"a", Strings{"b:c"}}, {"Qux", std::nullopt}}},
      {"line breaks", "a1\r\nb1\rc1\x0B" "d1\x0C" "e1\xC2\x85" "f1\xE2\x80\xA8g1\xE2\x80\xA9h1",
       {{"a1", std::nullopt}, {"b1", std::nullopt}, {"c1", std::nullopt}, {"d1", std::nullopt},
        {"e1", std::nullopt}, {"f1", std::nullopt}, {"g1", std::nullopt}, {"h1", std::nullopt}}},
      {"byte-order mark", "\xEF\xBB\xBF{\"terms\": []}", {{"\xEF\xBB\xBF{\"terms\"", Strings{"[]}"}}}},
  };
  for (const auto& c : cases) {
    const fs::path file = write(c.text);
    testing::LogCapture log;
    const auto context = CustomVocabularyContext::loadVocabularyFile(file);
    EXPECT_TRUE(log.lines("CustomVocabulary").empty()) << c.name;
    expectDefaults(context);
    ASSERT_EQ(context.terms.size(), c.terms.size()) << c.name;
    for (size_t i = 0; i < c.terms.size(); ++i) {
      EXPECT_EQ(context.terms[i].text(), c.terms[i].first) << c.name;
      EXPECT_EQ(context.terms[i].aliases(), c.terms[i].second) << c.name;
      EXPECT_EQ(context.terms[i].weight(), 10.0f) << c.name;
      EXPECT_EQ(context.terms[i].tokenIds(), std::nullopt) << c.name;
      EXPECT_EQ(context.terms[i].minSimilarity(), std::nullopt) << c.name;
    }
  }
  EXPECT_THROW(CustomVocabularyContext::loadFromSimpleFormat(write("ok\n\xFF\xFE")), platform::Error);
}

TEST_F(VocabularyFiles, FormatChoiceByTheFirstNonBlankByte) {
  const auto json = CustomVocabularyContext::loadVocabularyFile(write(" \r\n\t{\"terms\": [{\"text\": \"  Ada  \"}]}"));
  ASSERT_EQ(json.terms.size(), 1u);
  EXPECT_EQ(json.terms[0].text(), "  Ada  ");
  EXPECT_EQ(json.terms[0].weight(), std::nullopt);
  // A form feed is not one of the skipped bytes.
  const auto lines = CustomVocabularyContext::loadVocabularyFile(write("\x0C{Ada}"));
  ASSERT_EQ(lines.terms.size(), 1u);
  EXPECT_EQ(lines.terms[0].text(), "{Ada}");
}

}  // namespace custom_vocabulary_test
}  // namespace
}  // namespace sonveil
