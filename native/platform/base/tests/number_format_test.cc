#include "platform/base/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {
namespace number_format_test {

TEST(NumberFormat, ShortestRoundTripWithFraction) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {16000.0, "16000.0"}, {3.0, "3.0"},       {0.25, "0.25"},     {-1.5, "-1.5"},
      {-0.0, "-0.0"},       {0.0, "0.0"},       {0.1, "0.1"},       {12.3, "12.3"},
      {0.0001, "0.0001"},   {0.00001, "1e-05"}, {1.5e-7, "1.5e-07"}, {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},  {123456789012345.0, "123456789012345.0"},
      {2.5, "2.5"},         {1e-300, "1e-300"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatShortest(c.value), c.text) << c.text;
}

TEST(NumberFormat, NonFiniteAndSinglePrecision) {
  EXPECT_EQ(formatShortest(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(formatShortest(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(formatShortest(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(formatShortest(0.1f), "0.1");
  EXPECT_EQ(formatShortest(static_cast<double>(0.1f)), "0.10000000149011612");
}

}  // namespace number_format_test
}  // namespace
}  // namespace platform
