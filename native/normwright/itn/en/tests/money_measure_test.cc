#include <gtest/gtest.h>

#include "normwright/itn/en/measure.h"
#include "normwright/itn/en/money.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace money_measure_test {

using normwright::testing::expect_class_table;
using normwright::testing::repeat_word;

const std::string kTwentyDigitWords = repeat_word("nine", 20);

TEST(SpokenMoney, DollarsAndCents) {
  expect_class_table(money::parse, {
      {"one dollars", nullptr},
      {"one dollar", "$1"},
      {"five dollar", "$5"},
      {"Five Dollars", "$5"},
      {"twenty five dollars", "$25"},
      {"fifteen hundred dollars", "$1500"},
      {"five fifty dollars", "$550"},
      {"one twenty five dollars", "$125"},
      {"five dollars and one cent", "$5.01"},
      {"five dollars and five cents", "$5.05"},
      {"twenty dollars and ninety nine cents", "$20.99"},
      {"five united states dollars and ten cents", "$5.10"},
      {"five dollars fifty", "$5.50"},
      {"twenty dollars fifty cents", "$20.50"},
      {"five dollars one hundred", nullptr},
      {"point five dollars", "$.5"},
      {"zero point five dollars", "$0.5"},
      {"five point two five dollars", "$5.25"},
      {"one cent", "$0.01"},
      {"ten cents", "$0.10"},
      {"five cents", "$0.05"},
      {"fifty cents", "$0.50"},
      {"five apples", nullptr},
      {kTwentyDigitWords + " dollars", nullptr},
      {"ten quintillion dollars", nullptr},
  });
}

TEST(SpokenMoney, ScaledAmountsAndOtherCurrencies) {
  expect_class_table(money::parse, {
      {"five million dollars", "$5 million"},
      {"one point two Billion dollars", "$1.2 Billion"},
      {"two million yen", "\u00a52 million"},
      {"five trillion won", "\u20a95 trillion"},
      {"three million won", "\u20a93 million"},
      {"two point five billion yuan", "2.5 billion yuan"},
      {"four million yuan", "4 million yuan"},
      {"two point five million yen", nullptr},
      {kTwentyDigitWords + " million won", nullptr},
  });
}

TEST(SpokenMeasure, QuantitiesAndUnits) {
  expect_class_table(measure::parse, {
      {"ten square meters", "10 m\u00b2"},
      {"five square feet", "5 sq ft"},
      {"two square miles", "2 sq mi"},
      {"five square kilometers", "5 km\u00b2"},
      {"three cubic meters", "3 m\u00b3"},
      {"two cubic centimeters", "2 cm\u00b3"},
      {"minus ten degrees fahrenheit", "-10 \u00b0F"},
      {"minus five degrees celsius", "-5 \u00b0C"},
      {"five kilobits", "5 kb"},
      {"five c c", "5 cc"},
      {"five kilo watt hours", "5 kWh"},
      {"five watt hours", "5 Wh"},
      {"one point five kilograms", "1.5 kg"},
      {"point five liters", ".5 l"},
      {"one hundred percent", "100 %"},
      {"sixty miles per hour", "60 mph"},
      {"minus five miles per hour", "-5 mph"},
      {"sixty kilometers per hour", "60 km/h"},
      {"five kilograms force per square centimeter", "5 kgf/cm\u00b2"},
      {"ten meters per second", "10 m/s"},
      {"five meters per second", "5 m/s"},
      {"five per square meter", "5 /m\u00b2"},
      {"five seconds", nullptr},
      {"five apples", nullptr},
      {"square meters", nullptr},
      {kTwentyDigitWords + " meters", nullptr},
  });
  EXPECT_EQ(measure::get_unit_mappings().size(), 90u);
  EXPECT_EQ(measure::get_unit_symbol("watt hour"), "Wh");
  EXPECT_EQ(measure::get_unit_symbol("litre"), "l");
  EXPECT_FALSE(measure::get_unit_symbol("furlong"));
}

}  // namespace money_measure_test
}  // namespace
}  // namespace normwright::itn::en
