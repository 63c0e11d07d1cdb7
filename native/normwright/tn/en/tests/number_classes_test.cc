#include <gtest/gtest.h>

#include "normwright/tn/en/decimal.h"
#include "normwright/tn/en/fraction.h"
#include "normwright/tn/en/ordinal.h"
#include "normwright/tn/en/roman.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::tn::en {
namespace {
namespace number_classes_test {

using testing::expect_class_table;

TEST(DecimalClass, PointsAndScaleSuffixes) {
  expect_class_table(decimal::parse, {
      {"3.14", "three point one four"},
      {"10.05", "ten point zero five"},
      {".5", "point five"},
      {"-.5", "minus point five"},
      {"0.5", "zero point five"},
      {"-2.05", "minus two point zero five"},
      {"007.5", "seven point five"},
      {"1.5 million", "one point five million"},
      {"2 billion", "two billion"},
      {"5million", "five million"},
      {"-5 million", "minus five million"},
      {"5 trillion", "five trillion"},
      {"2 quadrillion", "two quadrillion"},
      {"3.5 K", "three point five K"},
      {"5 K", "five K"},
      {"5.", nullptr},
      {"1,000.5", nullptr},
      {"1.2.3", nullptr},
      {"+1.5", nullptr},
      {"1.5K", nullptr},
      {"5 Million", nullptr},
      {"million", nullptr},
      {"42", nullptr},
      {"99999999999999999999.5", nullptr},
  });
}

TEST(OrdinalClass, MatchingAndMismatchedSuffixes) {
  expect_class_table(ordinal::parse, {
      {"1st", "first"},
      {"2nd", "second"},
      {"11th", "eleventh"},
      {"13th", "thirteenth"},
      {"21st", "twenty first"},
      {"100th", "one hundredth"},
      {"1,000th", "one thousandth"},
      {"0th", "zeroth"},
      {"112th", "one hundred twelfth"},
      {"1000000000000000th", "one quadrillionth"},
      {"22th", "twenty two th"},
      {"11st", "eleven st"},
      {"101th", "one zero one th"},
      {"1,2nd", "twelve nd"},
      {"3RD", nullptr},
      {"st", nullptr},
      {"+1st", nullptr},
      {"99999999999999999999th", nullptr},
  });
  EXPECT_EQ(cardinal_to_ordinal("twenty   one"), "twenty first");
  EXPECT_EQ(cardinal_to_ordinal("minus five"), "minus fifth");
  EXPECT_EQ(cardinal_to_ordinal(""), "");
}

TEST(FractionClass, SimpleAndMixedFractions) {
  expect_class_table(fraction::parse, {
      {"1/2", "one half"},
      {"3/2", "three halves"},
      {"2/3", "two thirds"},
      {"3/4", "three quarters"},
      {"1 1/2", "one and a half"},
      {"1 1/4", "one and one quarter"},
      {"2 3/4", "two and three quarters"},
      {"-1 1/2", "minus one and a half"},
      {"7/1", "seven over one"},
      {"1/5", "one fifth"},
      {"5/8", "five eighths"},
      {"3/100", "three one hundredths"},
      {"1/21", "one twenty first"},
      {"5/21", "five twenty firsts"},
      {"1/0", "one zeroth"},
      {"-1/2", "minus one halves"},
      {"1/2nd", "one half"},
      {"1/4TH", "one quarter"},
      {"3 /4", "three quarters"},
      {"3/ 4", "three quarters"},
      {"1  /  2", nullptr},
      {"1/2/3", nullptr},
      {"1.5/2", nullptr},
      {"x 1/2", nullptr},
      {"1 x/2", nullptr},
      {"12", nullptr},
  });
}

TEST(RomanClass, SectionWordsAndNames) {
  expect_class_table(roman::parse, {
      {"Chapter IV", "Chapter four"},
      {"part ii", "part two"},
      {"Section V", "Section five"},
      {"chapter IIII", "chapter four"},
      {"Part IIX", "Part eight"},
      {"Article MMMM", "Article four thousand"},
      {"Henry VIII", "Henry eighth"},
      {"Louis XIV", "Louis fourteenth"},
      {"Henry viii", "Henry eighth"},
      {"Bill Mix", "Bill one thousand ninth"},
      {"Henry V", nullptr},
      {"HENRY VIII", nullptr},
      {"World War II", nullptr},
      {"I am", nullptr},
      {"Chapter", nullptr},
      {"Chapter 4", nullptr},
  });
}

}  // namespace number_classes_test
}  // namespace
}  // namespace normwright::tn::en
