#include "normwright/itn/en/cardinal.h"

#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace cardinal_test {

using normwright::testing::ClassCase;
using normwright::testing::expect_class_table;
using normwright::testing::repeat_word;

std::optional<std::string> standard(std::string_view text) {
  return cardinal::parse_with_reading(text, cardinal::words_to_number);
}
std::optional<std::string> aviation(std::string_view text) {
  return cardinal::parse_with_reading(text, cardinal::words_to_number_aviation);
}

// Readings both readers give.
const std::vector<ClassCase>& shared_cases() {
  static const std::string kFortyZeros(40, '0');
  static const std::vector<ClassCase> cases = {
      {"one hundred twenty three thousand four hundred fifty six", "123456"},
      {"a hundred and five", "105"},
      {"hundred", "100"},
      {"five hundred", "500"},
      {"two lakh", "200000"},
      {"one crore", "10000000"},
      {"one sextillion", "1000000000000000000000"},
      {"thousand thousand", "2000"},
      {"zero", "zero"},
      {"Zero", "Zero"},
      {"minus zero", "-0"},
      {"minus five", "-5"},
      {"negative five", "-5"},
      {"  Minus   Five ", "-5"},
      {"minus", nullptr},
      {"negative", nullptr},
      {"Twelve", "Twelve"},
      {"TWELVE", "TWELVE"},
      {"twelve", "12"},
      {"Twelve thousand", "12000"},
      {"Eleven", "11"},
      {"one two three", "123"},
      {"zero zero seven", "007"},  // digits said one by one keep their zeros
      {"one oh one", "101"},
      {"oh", nullptr},
      {"twenty oh five", nullptr},
      {"five apples", nullptr},
      {"", nullptr},
      {repeat_word("nine", 40), nullptr},
      {repeat_word("zero", 40), kFortyZeros.c_str()},
  };
  return cases;
}

TEST(SpokenCardinal, StandardReading) {
  expect_class_table(standard, shared_cases());
  expect_class_table(standard, {
      // Numbers said one after another are written one after another, never summed.
      {"one twenty three", "123"},
      {"twenty twenty", "2020"},
      {"seven forty seven", "747"},
      {"nineteen eighty four", "1984"},
      {"ten sixty six", "1066"},
      {"twenty five", "25"},
      {"nineteen hundred eighty four", "1984"},
      {"nineteen hundred oh five", "1905"},
      {"twenty hundred five", "2005"},
      {"twenty five hundred", "2500"},
      {"nineteen hundred thousand", "1900000"},
      {"thousand", "1000"},
      {"zero thousand", "1000"},
  });
}

TEST(SpokenCardinal, AviationReading) {
  expect_class_table(aviation, shared_cases());
  expect_class_table(aviation, {
      {"one twenty three", "123"},
      {"seven forty seven", "747"},
      {"twenty five", "25"},
      {"twelve thirty", "1230"},
      {"ten zero", "100"},
      {"twenty zero", "200"},
      {"nineteen eighty four", "1984"},
      {"one twenty three thousand", "24000"},
  });
}

TEST(SpokenCardinal, StaysWithinSignedOneTwentyEightBits) {
  // 2^127 - 1 = 170141183460469231731687303715884105727, digit by digit.
  const char* const kDigitWords[] = {"zero", "one", "two",   "three", "four",
                                     "five", "six", "seven", "eight", "nine"};
  const auto spoken = [&](std::string_view digits) {
    std::string out;
    for (char c : digits) {
      if (!out.empty()) out += ' ';
      out += kDigitWords[c - '0'];
    }
    return out;
  };
  const std::string max = "170141183460469231731687303715884105727";
  const std::string over = "170141183460469231731687303715884105728";
  const std::string hundreds19 = "1" + std::string(38, '0');
  expect_class_table(standard, {
      {spoken(max), max.c_str()},
      {"minus " + spoken(max), ("-" + max).c_str()},
      {spoken(over), nullptr},
      {repeat_word("hundred", 19), hundreds19.c_str()},
      {repeat_word("hundred", 20), nullptr},  // the group product leaves the range
      {repeat_word("hundred", 19) + " thousand", nullptr},
      {"one hundred seventy sextillion", "170000000000000000000000"},
  });
  expect_class_table(aviation, {{spoken(max), max.c_str()}, {spoken(over), nullptr}});
}

// "and" is part of a number after "hundred" or a larger scale only; between two numbers it
// joins them and nothing reads the words as one number.
TEST(SpokenCardinal, AndJoinsNumbersOutsideAScale) {
  expect_class_table(standard, {
      {"two thousand and five", "2005"},
      {"one hundred and one", "101"},
      {"five and six", nullptr},
      {"ten and twenty", nullptr},
      {"one hundred and", nullptr},
      {"and five", nullptr},
  });
}

// The words before a scale word are read with it only when they hold no scale as large.
TEST(SpokenCardinal, WordsBeforeAScaleHoldOnlySmallerScales) {
  EXPECT_EQ(cardinal::scaled_words_to_number("five hundred", 1000), 500);
  EXPECT_EQ(cardinal::scaled_words_to_number("one thousand", 1000000), 1000);
  EXPECT_EQ(cardinal::scaled_words_to_number("two million five hundred", 1000), std::nullopt);
  EXPECT_EQ(cardinal::scaled_words_to_number("one thousand", 1000), std::nullopt);
}

TEST(SpokenCardinal, WellFormedNumbersAreSaidAsOne) {
  for (const char* one : {"two million five hundred thousand", "zero seven nine one one one two three", "one hundred and five", "a hundred",
                          "three thousand six hundred and eleven", "nineteen hundred eighty four",
                          "two crore fifty lakh", "thousand"}) {
    EXPECT_TRUE(cardinal::is_said_as_one_number(one)) << one;
  }
  for (const char* two : {"one hundred two hundred", "five thousand six thousand", "twenty five",
                          "twenty twenty", "thousand million", "five and six hundred", "hundred hundred"}) {
    EXPECT_FALSE(cardinal::is_said_as_one_number(two)) << two;
  }
}

TEST(SpokenCardinal, LongYearLikeChainsAreReadWithoutRecursion) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "nineteen hundred ";
  text += "five";
  EXPECT_EQ(cardinal::words_to_number(text), static_cast<text::int128>(1900) * 50000 + 5);
}

}  // namespace cardinal_test
}  // namespace
}  // namespace normwright::itn::en
