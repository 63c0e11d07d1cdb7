#include "normwright/itn/en/inverse_normalizer.h"

#include <gtest/gtest.h>

#include "normwright/itn/en/custom_rules.h"

namespace normwright {
namespace {
namespace inverse_normalizer_test {

class InverseNormalizer : public ::testing::Test {
 protected:
  void SetUp() override { custom_rules::clear_rules(); }
  void TearDown() override { custom_rules::clear_rules(); }
};

std::string sentence(std::string_view text, std::size_t max_span = 16, bool aviation = false,
                     bool second_guard = false) {
  return normalize_sentence_inner(text, max_span, aviation, second_guard);
}

TEST_F(InverseNormalizer, ExpressionChainOrder) {
  const struct {
    const char* spoken;
    const char* written;
  } cases[] = {
      {"  nothing to read here ", "nothing to read here"},
      {"question mark", "?"},
      {"x five", "x5"},  // word class, expression only
      {"two thirty", "02:30"},
      {"nineteen eighty four", "1984"},
      {"five dollars and fifty cents", "$5.50"},
      {"one point five", "1.5"},
      {"five five five one two three four", "555-1234"},  // telephone, expression only
      {"first dot last at example dot com", "first.last@example.com"},
      {"three quarters", "3/4"},
      {"twenty first", "21st"},
      {"one hundred twenty three", "123"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_inner(c.spoken, false), c.written) << c.spoken;
}

TEST_F(InverseNormalizer, SentenceChainSkipsWordAndTelephoneClasses) {
  EXPECT_EQ(sentence("I paid five dollars and fifty cents at two thirty pm"), "I paid $5.50 at 02:30 p.m.");
  // In running text the words before an address are the sentence's, not the address's.
  EXPECT_EQ(sentence("mail first dot last at example dot com for details"),
            "mail first.last@example.com for details");
  EXPECT_EQ(sentence("send it to anna dot lee at example dot com"), "send it to anna.lee@example.com");
  EXPECT_EQ(sentence("see docs dot example dot com for more"), "see docs.example.com for more");
  EXPECT_EQ(sentence("visit h t t p s colon slash slash docs dot example dot com now"),
            "visit https://docs.example.com now");
  EXPECT_EQ(sentence("x five"), "x 5");
  EXPECT_NE(sentence("five five five one two three four"), "555-1234");
  // Runs of white space come back as single spaces; edge punctuation is split and rejoined.
  EXPECT_EQ(sentence("  hello\t\tthere (friend), ok  "), "hello there (friend), ok");
  EXPECT_EQ(sentence(" \t "), "");
}

TEST_F(InverseNormalizer, UserRulesWinTheirSpanButNotALongerOne) {
  custom_rules::add_rule("twenty", "XX");
  custom_rules::add_rule("Jane Doe", "J. Doe");
  EXPECT_EQ(normalize_inner(" Twenty ", false), "XX");
  EXPECT_EQ(sentence("I have twenty apples"), "I have XX apples");
  EXPECT_EQ(sentence("it costs twenty five dollars"), "it costs $25");
  EXPECT_EQ(sentence("ask jane doe now"), "ask J. Doe now");
  // A rule that writes the span back unchanged ends the chain without being a candidate.
  custom_rules::add_rule("seven", "seven");
  EXPECT_EQ(sentence("seven"), "seven");
  EXPECT_EQ(normalize_inner("seven", false), "seven");
}

TEST_F(InverseNormalizer, SecondGuard) {
  EXPECT_EQ(normalize_inner("second", false), "2nd");
  EXPECT_EQ(normalize_inner(" second ", true), "second");
  EXPECT_EQ(normalize_inner("SECOND", true), "SECOND");
  EXPECT_EQ(sentence("the Second one", 16, false, false), "the 2nd 1");
  EXPECT_EQ(sentence("the Second one", 16, false, true), "the Second 1");
  EXPECT_EQ(sentence("twenty second", 16, false, true), "22nd");
}

TEST_F(InverseNormalizer, AviationReadingAndTheCardinalWordLimit) {
  // The aviation reading comes before times; the ordinary cardinal never runs with it on.
  EXPECT_EQ(sentence("one twenty three", 16, false), "01:23");
  EXPECT_EQ(sentence("one twenty three", 16, true), "123");
  EXPECT_EQ(sentence("one two three four five", 16, true), "12345");
  // Beyond four words only a number said as one (digits one by one, or with falling scales).
  EXPECT_EQ(sentence("one two three four five", 16, false), "12345");
  EXPECT_EQ(sentence("three thousand six hundred and eleven", 16, false), "3611");
  EXPECT_EQ(sentence("five and six and seven and eight", 16, false), "5 and 6 and 7 and 8");
  EXPECT_EQ(sentence("one hundred", 16, true), "100");
}

// "from ten to twenty percent" is a range of numbers, never a clock time, for every pair.
TEST_F(InverseNormalizer, NumbersJoinedByToStayNumbers) {
  const char* words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
                         "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
  for (int a = 1; a <= 20; a += 3) {
    for (int b = a + 1; b <= 20; b += 2) {
      const std::string said = std::string("from ") + words[a - 1] + " to " + words[b - 1] + " people";
      EXPECT_EQ(sentence(said), "from " + std::to_string(a) + " to " + std::to_string(b) + " people") << said;
    }
  }
}

// Two numbers with "hundred" said one after another stay two numbers: no span ends where the next
// word would multiply its last words, and none holds two hundreds.
TEST_F(InverseNormalizer, NumbersSaidOneAfterAnotherStayApart) {
  const char* ones[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (int a = 1; a <= 9; a += 2) {
    for (int b = 1; b <= 9; b += 3) {
      const std::string said = std::string("pages ") + ones[a - 1] + " hundred " + ones[b - 1] + " hundred and " +
                               ones[(a + b) % 9] + " hundred";
      EXPECT_EQ(sentence(said), "pages " + std::to_string(a * 100) + " " + std::to_string(b * 100) + " and " +
                                    std::to_string(((a + b) % 9 + 1) * 100))
          << said;
    }
  }
}

TEST_F(InverseNormalizer, MaximumSpan) {
  EXPECT_EQ(sentence("twenty five dollars", 16), "$25");
  EXPECT_EQ(sentence("twenty five dollars", 1), "20 5 dollars");
  EXPECT_EQ(sentence("twenty five dollars", 0), "20 5 dollars");
  EXPECT_EQ(sentence("twenty five dollars", 2), "25 dollars");
}

}  // namespace inverse_normalizer_test
}  // namespace
}  // namespace normwright
