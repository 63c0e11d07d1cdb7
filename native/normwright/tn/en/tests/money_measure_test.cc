#include <gtest/gtest.h>

#include "normwright/tn/en/measure.h"
#include "normwright/tn/en/money.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::tn::en {
namespace {
namespace money_measure_test {

using testing::expect_class_table;

TEST(MoneyClass, WholeAndCentAmounts) {
  expect_class_table(money::parse, {
      {"$5", "five dollars"},
      {"$1", "one dollar"},
      {"$0", "zero dollars"},
      {"$ 5", "five dollars"},
      {"$105", "one hundred and five dollars"},
      {"$1,000", "one thousand dollars"},
      {"$1,005", "one thousand and five dollars"},
      {"$1,105", "one thousand one hundred and five dollars"},
      {"$1,000,050", "one million and fifty dollars"},
      {"$1,2", "twelve dollars"},
      {"$1.05", "one dollar five cents"},
      {"$2.50", "two dollars fifty cents"},
      {"\u20ac3.50", "three euros fifty cents"},
      {"\u00a31.01", "one pound one penny"},
      {"\u00a32.50", "two pounds fifty pence"},
      {"\u00a51", "one yen"},
      {"\u20a92", "two won"},
      {"$1,234.56", "one thousand two hundred and thirty four dollars fifty six cents"},
      {"$1.00", "one dollar"},
      {"$1.500", "one dollar fifty cents"},
      {"$0.99", "ninety nine cents"},
      {"$.5", "fifty cents"},
      {"$0.01", "one cent"},
      {"$0.00", "zero dollars"},
      {"$1.505", "one point five zero five dollars"},
      {"$12.345", "twelve point three four five dollars"},
      {"$1.2340", "one point two three four zero dollars"},
      {"$.125", "point one two five dollars"},
      {"US$5", "five us dollars"},
      {"US$1", "one us dollar"},
      {"$", nullptr},
      {"$-5", nullptr},
      {"-$5", nullptr},
      {"5$", nullptr},
      {"5 dollars", nullptr},
      {"$1.x", nullptr},
      {"$99999999999999999999", nullptr},
  });
}

TEST(MoneyClass, ScalesAndPerUnitAmounts) {
  expect_class_table(money::parse, {
      {"$5 million", "five million dollars"},
      {"$1 million", "one million dollars"},
      {"$105 million", "one hundred five million dollars"},
      {"$1.5 million", "one point five million dollars"},
      {"$10k", "ten thousand dollars"},
      {"$5 K", "five thousand dollars"},
      {"$2.25B", "two point two five billion dollars"},
      {"$3m", "three million dollars"},
      {"$1t", "one trillion dollars"},
      {"$15/hr", "fifteen dollars per hour"},
      {"$5.50/hr", "five dollars fifty cents per hour"},
      {"$5 / hr", "five dollars per hour"},
      {"$300/mo", "three hundred dollars per month"},
      {"$5bn", nullptr},
      {"$5 Million", nullptr},
      {"$5 / hour", nullptr},
      {"$1,000.5 million", nullptr},
      {"$1.2.3 million", nullptr},
      {"$5. million", nullptr},
      {"$99999999999999999999 million", nullptr},
  });
}

TEST(MeasureClass, NumbersWithUnits) {
  expect_class_table(measure::parse, {
      {"5 kg", "five kilograms"},
      {"1 km", "one kilometer"},
      {"5km", "five kilometers"},
      {"25\u00b0C", "twenty five degrees Celsius"},
      {"25 C", "twenty five degrees Celsius"},
      {"2.5 kg", "two point five kilograms"},
      {"1.0 kg", "one point zero kilograms"},
      {".5 l", "zero point five liters"},
      {"-2.5 \u00b0C", "minus two point five degrees Celsius"},
      {"-1 \u00b0C", "minus one degree Celsius"},
      {"0 kg", "zero kilograms"},
      {"1,000 km", "one thousand kilometers"},
      {"105 km", "one hundred and five kilometers"},
      {"3 hrs", "three hours"},
      {"5 lbs", "five pounds"},
      {"50%", "fifty percent"},
      {"60 km/h", "sixty kilometers per hour"},
      {"10 sq ft", "ten square feet"},
      {"5 sq m", "five square meters"},
      {"5 m", "five meters"},
      {"5 m\u00b3", "five cubic meters"},
      {"2 psi", "two p s i"},
      {"1 Hz", "one hertz"},
      {"3 \u00b0K", "three kelvin"},
      {"1995 s", "one thousand nine hundred and ninety five seconds"},
      {"5 million km", "five million kilometers"},
      {"2 Thousand kg", "two thousand kilograms"},
      {"5m", nullptr},
      {"25C", nullptr},
      {"5 m2", nullptr},
      {"1990s", nullptr},
      {"1990 s", nullptr},
      {"1995s", nullptr},
      {"5 Mb", nullptr},
      {"5 mins", nullptr},
      {"1.5 million km", nullptr},
      {"2. kg", nullptr},
      {"1.2.3 kg", nullptr},
      {"kg", nullptr},
      {"abc kg", nullptr},
  });
}

TEST(MeasureClass, AdjectivesDimensionsAndPerUnits) {
  expect_class_table(measure::parse, {
      {"2.5-inch", "two point five inch"},
      {"1,000.5-mile", "one thousand point five mile"},
      {"1.5x", "one point five x"},
      {"1.5X", "one point five x"},
      {"10x20 m\u00b2", "ten by twenty square meters"},
      {"100X50 ft2", "one hundred by fifty square feet"},
      {"3x4 km\u00b3", "three by four cubic kilometers"},
      {"10 kg/m", "ten kilograms per meter"},
      {"5/hr", "five per hour"},
      {"1,000 / s", "one thousand per second"},
      {"5-inch", nullptr},
      {"3x", nullptr},
      {"2.5-in2", nullptr},
      {"10 x 20 m\u00b2", nullptr},
      {"x20 m2", nullptr},
      {"5/hour", nullptr},
  });
}

}  // namespace money_measure_test
}  // namespace
}  // namespace normwright::tn::en
