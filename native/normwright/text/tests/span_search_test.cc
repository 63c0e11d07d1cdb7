#include "normwright/text/span_search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace normwright::text {
namespace {
namespace span_search_test {

// Tokens rendered as "sep|text" pieces, so a separator mistake shows in the diff.
std::vector<std::string> render(const std::vector<Pretoken>& tokens) {
  std::vector<std::string> out;
  for (const auto& t : tokens) out.push_back(t.separator + "|" + t.text);
  return out;
}

std::string write_back(std::string_view sentence) {
  std::string out;
  for (const auto& t : pretokenize(sentence)) push_detokenized(out, t.separator, t.text);
  return out;
}

TEST(Pretokenize, SplitsWordsEdgesAndInnerCharacters) {
  struct Case {
    const char* sentence;
    std::vector<std::string> tokens;
    const char* written_back;
  };
  const Case cases[] = {
      {"a  b\t\tc\nd", {"|a", " |b", " |c", " |d"}, "a b c d"},
      {"see (word), then", {"|see", " |(", "|word", "|)", "|,", " |then"}, "see (word), then"},
      {"a!b", {"|a", "|!", "|b"}, "a! b"},
      {"5\u201310", {"|5", "|\u2013", "|10"}, "5\u2013 10"},
      {"don't", {"|don", "|'", "|t"}, "don't"},
      {"\"Hi.\"", {"|\"", "|Hi", "|.", "|\""}, "\"Hi.\""},
      {"...", {"|.", "|.", "|."}, "..."},
      {"3.14, 1,000 12:30", {"|3.14", "|,", " |1,000", " |12:30"}, "3.14, 1,000 12:30"},
      {"\u00a75 x", {"|\u00a7", "|5", " |x"}, "\u00a75 x"},
      {"caf\u00e9\u3000ok", {"|caf\u00e9", " |ok"}, "caf\u00e9 ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(pretokenize(c.sentence)), c.tokens) << c.sentence;
    EXPECT_EQ(write_back(c.sentence), c.written_back) << c.sentence;
  }
}

TEST(PushDetokenized, SpacesOnlyAfterClosingBeforeLetterOrDigit) {
  struct Case {
    const char* output;
    const char* separator;
    const char* piece;
    const char* expected;
  };
  const Case cases[] = {
      {"", " ", "a", " a"},          // a separator is always written
      {"", "", "a", "a"},            // nothing before
      {"x)", "", "a", "x) a"},       // closing, then a letter
      {"x?", "", "7", "x? 7"},       // closing, then a digit
      {"x\u2013", "", "5", "x\u2013 5"},
      {"x)", "", ".", "x)."},        // not a letter or digit
      {"x)", "", "\u00e9", "x)\u00e9"},  // only ASCII letters
      {"x(", "", "a", "x(a"},        // opening is not closing
      {"x)", "", "", "x)"},
  };
  for (const auto& c : cases) {
    std::string out = c.output;
    push_detokenized(out, c.separator, c.piece);
    EXPECT_EQ(out, c.expected) << c.output << " + " << c.piece;
  }
}

// A chain over fixed span readings; records every span it was asked about.
struct FakeChain {
  std::map<std::string, SpanReading> readings;
  std::vector<std::string> asked;
  SpanChain chain() {
    return [this](std::string_view span) -> std::optional<SpanReading> {
      asked.emplace_back(span);
      const auto it = readings.find(std::string(span));
      if (it == readings.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST(SpanSearch, LongestSpanWinsOverHigherPriorityShorterOnes) {
  FakeChain fake;
  fake.readings = {{"one two", {"12", 10}},
                   {"one", {"1", 99}},
                   {"two three", {"23", 99}},
                   {"three", {"3", 50}}};
  EXPECT_EQ(span_search("one two three", 16, fake.chain()), "12 3");
}

TEST(SpanSearch, OutputsThatChangeNothingAreNoCandidates) {
  FakeChain fake;
  fake.readings = {{"a b", {"  a b  ", 100}},  // only surrounding spaces differ
                   {"a", {" \t ", 100}},       // all white space
                   {"b", {" B ", 1}}};         // a real change, written back untrimmed
  EXPECT_EQ(span_search("a b", 16, fake.chain()), "a  B ");
}

TEST(SpanSearch, MaxSpanBelowTwoTriesSingleTokens) {
  for (std::size_t m : {0u, 1u}) {
    FakeChain fake;
    fake.readings = {{"a b", {"AB", 1}}, {"b", {"B", 1}}};
    EXPECT_EQ(span_search("a b c", m, fake.chain()), "a B c");
    EXPECT_EQ(fake.asked, (std::vector<std::string>{"a", "b", "c"}));
  }
}

TEST(SpanSearch, SpanTextsUseTokenSeparatorsAndRespectMaxSpan) {
  FakeChain fake;
  fake.readings = {{"(x), y", {"Q", 1}}};
  EXPECT_EQ(span_search("  (x),   y  z ", 5, fake.chain()), "Q z");
  // The first start position tries the five-token span first and never looks past it.
  EXPECT_EQ(fake.asked.front(), "(x), y");

  fake.asked.clear();
  EXPECT_EQ(span_search("(x), y", 4, fake.chain()), "(x), y");
}

TEST(SpanSearch, EmptySentenceGivesEmptyText) {
  FakeChain fake;
  EXPECT_EQ(span_search("", 16, fake.chain()), "");
  EXPECT_EQ(span_search(" \u3000\n", 16, fake.chain()), "");
  EXPECT_TRUE(fake.asked.empty());
}

}  // namespace span_search_test
}  // namespace
}  // namespace normwright::text
