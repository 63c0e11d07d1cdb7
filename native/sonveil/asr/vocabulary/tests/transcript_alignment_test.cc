#include <gtest/gtest.h>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace sonveil {
namespace {
namespace transcript_alignment_test {

using R = VocabularyRescorer;
using Ranges = std::vector<std::optional<IndexRange>>;
constexpr std::nullopt_t none = std::nullopt;

TEST(TranscriptAlignment, PlacesWordsByTheirLexicalCore) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> words;
    Ranges expected;
  };
  const std::vector<Case> cases = {
      {"punctuation", "Hello, world.", {"Hello,", "world."}, {IndexRange{0, 5}, IndexRange{7, 12}}},
      {"guillemets", "\xC2\xAB" "Bonjour\xC2\xBB tout", {"\xC2\xAB" "Bonjour\xC2\xBB", "tout"},
       {IndexRange{2, 9}, IndexRange{12, 16}}},
      {"missing word", "Hello world", {"Hello", "there"}, {none, none}},
      {"case differs", "Hello world", {"hello", "world"}, {none, none}},
      {"letter after the last word", "Hello world x", {"Hello", "world"}, {none, none}},
      {"number after the last word", "Hello world 2", {"Hello", "world"}, {none, none}},
      {"two alignments", "- - a", {"-", "a"}, {none, none}},
      {"quotation marks only", "say \"\" now", {"say", "\"\"", "now"}, {IndexRange{0, 3}, none, IndexRange{7, 10}}},
      {"question mark", "why? because", {"why?", "because"}, {none, IndexRange{5, 12}}},
      {"at and number sign", "@kim #tag", {"@kim", "#tag"}, {IndexRange{0, 4}, IndexRange{5, 9}}},
      {"opening parenthesis", "(aside) x", {"(aside)", "x"}, {none, IndexRange{8, 9}}},
      {"currency", "\xE2\x82\xAC" "5 ok", {"\xE2\x82\xAC" "5", "ok"}, {IndexRange{0, 4}, IndexRange{5, 7}}},
      {"repeated word", "the cat the hat", {"the", "cat", "the", "hat"},
       {IndexRange{0, 3}, IndexRange{4, 7}, IndexRange{8, 11}, IndexRange{12, 15}}},
      {"an empty word", "a b", {"a", ""}, {none, none}},
      {"no words", "a b", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(R::alignBaseWordsToUTF8Ranges(c.text, c.words), c.expected) << c.name;
}

TEST(TranscriptAlignment, DeadStatesKeepTheSearchShort) {
  // Every way of placing fifteen dashes among thirty is a partial alignment; none completes.
  std::vector<std::string> words(15, "-");
  words.push_back("a");
  const auto ranges = R::alignBaseWordsToUTF8Ranges(std::string(30, '-') + "b", words);
  EXPECT_EQ(ranges, Ranges(16, none));
}

TEST(TranscriptAlignment, SubstringsAndCandidateRanges) {
  const std::string text = "Caf\xC3\xA9 New-York now";
  EXPECT_EQ(R::substring(text, {0, 5}), "Caf\xC3\xA9");
  EXPECT_EQ(R::substring(text, {0, 4}), std::nullopt);  // inside é
  EXPECT_EQ(R::substring(text, {-1, 2}), std::nullopt);
  EXPECT_EQ(R::substring(text, {0, 100}), std::nullopt);
  EXPECT_EQ(R::substring(text, {3, 3}), "");

  const auto aligned = R::alignBaseWordsToUTF8Ranges(text, {"Caf\xC3\xA9", "New-York", "now"});
  ASSERT_EQ(aligned, (Ranges{IndexRange{0, 5}, IndexRange{6, 14}, IndexRange{15, 18}}));
  EXPECT_EQ(R::candidateBaseTextUTF8Range({1, 3}, aligned, text, "New-York now"), (IndexRange{6, 18}));
  EXPECT_EQ(R::candidateBaseTextUTF8Range({1, 2}, aligned, text, "new york"), std::nullopt);
  EXPECT_EQ(R::candidateBaseTextUTF8Range({0, 1}, aligned, text, "CAFÉ!"), (IndexRange{0, 5}));
  EXPECT_EQ(R::candidateBaseTextUTF8Range({1, 1}, aligned, text, ""), std::nullopt);
  EXPECT_EQ(R::candidateBaseTextUTF8Range({2, 4}, aligned, text, "now"), std::nullopt);
  EXPECT_EQ(R::candidateBaseTextUTF8Range({0, 2}, Ranges{IndexRange{0, 5}, none}, text, "x"), std::nullopt);
}

}  // namespace transcript_alignment_test
}  // namespace
}  // namespace sonveil
