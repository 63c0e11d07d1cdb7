#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"
#include "normwright/tn/en/clock_time.h"
#include "normwright/tn/en/date.h"

namespace normwright::tn::en {
namespace {
namespace date_time_test {

using testing::expect_class_table;

TEST(DateClass, YearReadings) {
  const std::pair<std::uint32_t, const char*> years[] = {
      {0, "zero"}, {7, "seven"}, {500, "five hundred"}, {876, "eight seventy six"},
      {805, "eight oh five"}, {1984, "nineteen eighty four"}, {2024, "twenty twenty four"},
      {2005, "two thousand five"}, {1905, "nineteen oh five"}, {2105, "twenty one oh five"},
      {1066, "ten sixty six"}, {1900, "nineteen hundred"}, {2100, "twenty one hundred"},
      {2000, "two thousand"}, {3000, "three thousand"}};
  for (const auto& [year, words] : years) EXPECT_EQ(date::verbalize_year(year), words) << year;
}

TEST(DateClass, WordNumericAndDecadeDates) {
  expect_class_table(date::parse, {
      {"May 5", "may fifth"},
      {"Jan. 5th, 2024", "january fifth, twenty twenty four"},
      {"January 5 2024", "january fifth twenty twenty four"},
      {"January-5-2024", "january fifth twenty twenty four"},
      {"5 January 2024", "the fifth of january twenty twenty four"},
      {"sept 21st", "september twenty first"},
      {"the 5th January", "the fifth of january"},
      {"March 2024", nullptr},
      {"the 5th of January", nullptr},
      {"The 5th January", nullptr},
      {"the January 5", nullptr},
      {"May 5TH", nullptr},
      {"12.31.2024", "december thirty first twenty twenty four"},
      {"31.12.2024", "the thirty first of december twenty twenty four"},
      {"5/6/2024", "may sixth twenty twenty four"},
      {"01/05/24", "january fifth twenty four"},
      {"05/06/07", "may sixth zero seven"},
      {"13/6/2024", "the thirteenth of june twenty twenty four"},
      {"2/30/2024", "february thirtieth twenty twenty four"},
      {"2024-01-05", "january fifth twenty twenty four"},
      {"Jan/5th/2024", "january fifth twenty twenty four"},
      {"13/13/2024", nullptr},
      {"2024-13-05", nullptr},
      {"5/6/202", nullptr},
      {"99999999999/1/2024", nullptr},
      {"1990s", "nineteen nineties"},
      {"1990 s", "nineteen nineties"},
      {"1900s", "nineteen hundreds"},
      {"2000s", "two thousands"},
      {"2010s", "twenty tens"},
      {"'60s", "sixties"},
      {"90s", "nineties"},
      {"1995s", nullptr},
      {"00s", nullptr},
      {"1990's", nullptr},
      {"'s", nullptr},
  });
}

TEST(DateClass, QuartersErasAndBareYears) {
  expect_class_table(date::parse, {
      {"2q 05", "the second quarter of five"},
      {"3Q2024", "the third quarter of twenty twenty four"},
      {"1Q 24", "the first quarter of twenty four"},
      {"Q1 2024", nullptr},
      {"5Q2024", nullptr},
      {"500 b.c.", "five hundred BC"},
      {"44 BC", "forty four BC"},
      {"1066 a.d.", "ten sixty six AD"},
      {"44 CE", nullptr},
      {"1984", "nineteen eighty four"},
      {"2001", "two thousand one"},
      {"2010", "twenty ten"},
      {"2000", nullptr},
      {"2100", nullptr},
      {"0999", nullptr},
      {"", nullptr},
  });
}

TEST(TimeClass, ClockTimesDayHalvesAndZones) {
  expect_class_table(time::parse, {
      {"12:05", "twelve oh five"},
      {"12:5", "twelve oh five"},
      {"15:45", "fifteen forty five"},
      {"0:30", "zero thirty"},
      {"3:00", "three o'clock"},
      {"3:00 PM", "three PM"},
      {"3:00 p.m", "three PM"},
      {"3 PM", "three PM"},
      {"3pm", "three PM"},
      {"9am", "nine AM"},
      {"5 P.M.", "five PM"},
      {"3.30 pm", "three thirty PM"},
      {"3.00 pm", "three PM"},
      {"5pm est", "five PM EST"},
      {"3:30 p.m. EST", "three thirty PM EST"},
      {"12:30utc", "twelve thirty UTC"},
      {"1:05:30", "one hour five minutes and thirty seconds"},
      {"0:01:01", "zero hours one minute and one second"},
      {"7:30:15 pm", "seven hours thirty minutes and fifteen seconds PM"},
      {"24:00", nullptr},
      {"12:60", nullptr},
      {"3:", nullptr},
      {"1:2:3:4", nullptr},
      {"10 est", nullptr},
      {"25pm", nullptr},
      {"at 3:30", nullptr},
      {"99999999999:00", nullptr},
  });
}

}  // namespace date_time_test
}  // namespace
}  // namespace normwright::tn::en
