#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"
#include "normwright/tn/en/math.h"
#include "normwright/tn/en/range.h"

namespace normwright::tn::en {
namespace {
namespace math_range_test {

using testing::expect_class_table;

TEST(MathClass, Equations) {
  expect_class_table(math::parse, {
      {"2+2=4", "two plus two equals four"},
      {"x = 5", "x equals five"},
      {"3*4=12", "three times four equals twelve"},
      {"10 / 2 = 5", "ten divided by two equals five"},
      {"-5=x", "minus five equals x"},
      {"105=x", "one hundred five equals x"},
      {"a+b=c", "a plus b equals c"},
      {"E = mc", "E equals mc"},
      {"=", "equals"},
      {"E=mc2", nullptr},
      {"1,000 + 1 = 1,001", nullptr},
      {"2^2=4", nullptr},
      {"99999999999999999999=x", nullptr},
      {"2+2", nullptr},
  });
}

TEST(RangeClass, EndsReadByTheirClasses) {
  expect_class_table(range::parse, {
      {"2+3", "two plus three"},
      {"3x4", "three x four"},
      {"1920x1080", "one thousand nine hundred and twenty x one thousand eighty"},
      {"$5-$10", "five dollars to ten dollars"},
      {"9am-5pm", "nine AM to five PM"},
      {"5-10 kg", "five to ten kilograms"},
      {"1980s-1990s", "nineteen eighties to nineteen nineties"},
      {"'80s-'90s", "eighties to nineties"},
      {"1990-2000", "nineteen ninety to two thousand"},
      {"1990-95", "nineteen ninety to ninety five"},
      {"2020-2,021", "two thousand twenty - two thousand twenty one"},
      {"10-20", "ten - twenty"},
      {"5 - 10", "five - ten"},
      {"mid-1990s", "mid nineteen nineties"},
      {"a+b", nullptr},
      {"box", nullptr},
      {"$5-10", nullptr},
      {"1.5-2 kg", nullptr},
      {"mid-x", nullptr},
      {"-5", nullptr},
      {"10-", nullptr},
  });
}

}  // namespace math_range_test
}  // namespace
}  // namespace normwright::tn::en
