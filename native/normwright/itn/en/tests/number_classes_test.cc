#include <gtest/gtest.h>

#include "normwright/itn/en/decimal.h"
#include "normwright/itn/en/fraction.h"
#include "normwright/itn/en/ordinal.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace number_classes_test {

using normwright::testing::expect_class_table;
using normwright::testing::repeat_word;

const std::string kTwentyDigitWords = repeat_word("nine", 20);

TEST(SpokenOrdinal, FillsEmptyPlacesAndMultipliesScales) {
  expect_class_table(ordinal::parse, {
      {"first", "1st"},
      {"second", "2nd"},
      {"eleventh", "11th"},
      {"zeroth", "0th"},
      {"hundredth", "100th"},
      {"twenty second", "22nd"},
      {"Twenty First", "21st"},
      {"one hundred twenty third", "123rd"},
      {"one hundred twelfth", "112th"},
      {"one hundred and first", "101st"},
      {"one hundred eleventh", "111th"},
      {"one thousand twentieth", "1020th"},
      {"two hundredth", "200th"},
      {"one thousandth", "1000th"},
      {"one hundred thousandth", "100000th"},
      {"nine billion billionth", "10000000000th"},
      {"hundred hundred hundred hundred billionth", "100000000000000000th"},
      {"five first", nullptr},
      {"twenty tenth", nullptr},
      {"a hundredth", nullptr},
      {"twenty twenty", nullptr},
      {"one thousand two hundredth", nullptr},
      {"hundred hundred hundred hundred hundred billionth", nullptr},
      {"ten quintillion first", nullptr},
      {kTwentyDigitWords + " first", nullptr},
      {"", nullptr},
  });
}

TEST(SpokenDecimal, PointsSignsAndScales) {
  expect_class_table(decimal::parse, {
      {"one point five", "1.5"},
      {"minus one point five", "-1.5"},
      {"point five", ".5"},
      {"minus point five", "-.5"},
      {"negative point two", "-.2"},
      {"minus one point oh five", "-1.05"},
      {"three point fifteen", "3.15"},
      {"five million", "5 million"},
      {"twenty thousand", "20 thousand"},
      {"three thousand", "3 thousand"},
      {"two Million", "2 Million"},
      {"one point five billion", "1.5 billion"},
      {"point " + repeat_word("one", 40), ("." + std::string(40, '1')).c_str()},
      {"point", nullptr},
      {"one point", nullptr},
      {"one point two point three", nullptr},
      {"a million", nullptr},
      {"million", nullptr},
      {"twenty twenty", nullptr},
      {"ten quintillion point five", nullptr},
      {kTwentyDigitWords + " million", nullptr},
  });
}

TEST(SpokenFraction, DenominatorsAndAgreement) {
  const std::string big_numerator = std::string(25, '1') + "/3";
  expect_class_table(fraction::parse, {
      {"three quarters", "3/4"},
      {"one half", "1/2"},
      {"one quarter", "1/4"},
      {"two thirds", "2/3"},
      {"one third", "1/3"},
      {"one thirds", "1/3"},
      {"seven eighths", "7/8"},
      {"five hundredths", "5/100"},
      {"three hundredths", "3/100"},
      {"two halves", "2/2"},
      {"nine millionths", "9/1000000"},
      {repeat_word("one", 25) + " thirds", big_numerator.c_str()},
      {"two third", nullptr},
      {"a half", nullptr},
      {"one hundredth", nullptr},
      {"zero thirds", nullptr},
      {"twenty twenty", nullptr},
      {"half", nullptr},
      {"one first", nullptr},
      {"two seconds", nullptr},
      {"one halfs", nullptr},
      {repeat_word("nine", 40) + " thirds", nullptr},
  });
}

}  // namespace number_classes_test
}  // namespace
}  // namespace normwright::itn::en
