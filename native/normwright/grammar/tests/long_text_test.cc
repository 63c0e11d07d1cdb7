#include <gtest/gtest.h>

#include "normwright/grammar/core/transducer.h"
#include "normwright/grammar/engine.h"
#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/span_classifier.h"

namespace normwright::grammar {
namespace {
namespace long_text_test {

std::string repeated(std::string_view piece, size_t times, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < times; ++i) {
    if (i > 0) out += separator;
    out += piece;
  }
  return out;
}

// 8,000 numbers (about 45 KB) once took minutes and gigabytes; each must read as it reads alone.
TEST(LongText, EightThousandNumbersReadOneByOne) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 8000; ++i) {
    const std::string number = std::to_string((i * 7919) % 100000);
    if (i > 0) {
      text += ' ';
      expected += ' ';
    }
    text += number;
    expected += en::normalize(number);
  }
  ASSERT_GT(text.size(), 40000u);
  const std::string spoken = en::normalize(text);
  const std::string start = "zero seven thousand nine hundred and nineteen one five eight three eight ";
  EXPECT_EQ(spoken.substr(0, start.size()), start);
  EXPECT_EQ(spoken, expected);

  // Spoken number words are words to this road: they come back as written.
  const std::string words = repeated("twenty three thousand and forty five point six", 1000, " ");
  EXPECT_EQ(en::normalize(words), words);
}

// Pieces are cut only where no token crosses: dates, times, money and measures that span
// spaces read the same anywhere in a long text.
TEST(LongText, RepeatedParagraphsReadAsOne) {
  struct Case {
    const char* code;
    const char* paragraph;
    const char* separator;
  };
  const std::vector<Case> cases = {
      {"en", "On Jan. 5th, 2024 I paid $5.50 for 3 coffees at 7:05 pm, and 5 kg cost 1,234 dollars.", " "},
      {"zh", "我有3个苹果，价格是12.5元。", ""},
      {"ja", "2024年に１５人が来た。", ""},
      {"ja", "I saw 15 cats at 3.5 km.", " "},
      {"fr", "J'ai 21 ans et 3,5 euros, soit 50 % de plus.", " \n"},
      {"hi", "मेरे पास 25 किताबें हैं।", " "},
  };
  for (const auto& c : cases) {
    const LanguageGrammars& grammars = *grammarsFor(c.code);
    const std::string one = grammars.normalize(c.paragraph);
    const std::string text = repeated(c.paragraph, 400, c.separator);
    ASSERT_GT(text.size(), 6000u) << c.code;
    const std::string joiner = std::string_view(c.separator).empty() ? "" : " ";
    EXPECT_EQ(grammars.normalize(text), repeated(one, 400, joiner)) << c.code;
  }
}

// With small pieces nearly every space is a candidate cut; the tagged text stays that of the
// whole, including around tokens that span several words.
TEST(LongText, SmallPiecesGiveTheWholeTextsTags) {
  const SearchGrammar& classifier = en::grammars().classify().get();
  const std::string text =
      "We met on Jan. 5th, 2024 at 7:05 pm and paid $5.50 for 2.5 km, 5 January 2024 or "
      "January 5 at 3:00, in the 1990s: -7 and 1,234 and 21st. Then 12 kg more at 5pm.";
  const driver::SpanLimits small{.whole = 16, .target = 8, .most = 64, .window = 48, .checks = 16};
  EXPECT_EQ(driver::classifyInSpans(classifier, text, small), engine::apply(classifier, text));
}

// Long runs of white space say nothing, wherever they are.
TEST(LongText, LongWhiteSpace) {
  const std::string spaces(5000, ' ');
  EXPECT_EQ(en::normalize(spaces + "5" + spaces + "6\n\n" + spaces), "five six");
  EXPECT_EQ(en::normalize(spaces), spaces);  // nothing to read: back as it was
}

// A run of text without any place to cut is read whole: never split inside.
TEST(LongText, RunWithoutBoundariesIsNotCut) {
  const std::string word(20000, 'a');
  EXPECT_EQ(en::normalize(word + " b " + word), word + " b " + word);
  const std::string digits(5000, '7');
  EXPECT_EQ(en::normalize(digits), repeated("seven", 5000, " "));
}

// A megabyte of figures, signs and units without white space has no place to be cut: it reads
// as its pieces do, while the search keeps a bounded part of its way back (it once kept about
// 4 KB for each byte of such text, gigabytes here).
TEST(LongText, MegabyteWithoutWhiteSpace) {
  const std::string unit = "12+3=4kg/5%";
  const size_t times = (size_t{1} << 20) / unit.size();
  EXPECT_EQ(en::normalize(repeated(unit, times, "")), repeated(en::normalize(unit), times, " "));
}

}  // namespace long_text_test
}  // namespace
}  // namespace normwright::grammar
