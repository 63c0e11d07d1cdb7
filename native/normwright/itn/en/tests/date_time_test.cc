#include <gtest/gtest.h>

#include "normwright/itn/en/clock_time.h"
#include "normwright/itn/en/date.h"
#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace date_time_test {

using normwright::testing::expect_class_table;

TEST(SpokenDate, YearsQuartersErasAndDecades) {
  expect_class_table(date::parse, {
      {"two thousand", "2000"},
      {"two thousand and twenty", "2020"},
      {"two thousand twenty four", "2024"},
      {"one thousand nine hundred ninety nine", "1999"},
      {"nineteen oh five", "1905"},
      {"nineteen o five", "1905"},
      {"nineteen eighty four", "1984"},
      {"nineteen eighty", "1980"},
      {"twenty ten", "2010"},
      {"twenty nineteen", "2019"},
      {"twenty twenty one", "2021"},
      // Two words need a teen (after "twenty") or a teen or tens word (after a teen).
      {"twenty twenty", nullptr},
      {"twenty thirty", nullptr},
      {"nineteen hundred", nullptr},
      {"first quarter of nineteen ninety nine", "Q1 1999"},
      {"Third Quarter Of twenty twenty four", "Q3 2024"},
      {"first quarter of", nullptr},
      {"fifty b c", "50BC"},
      {"five hundred b c", "500BC"},
      {"nineteen eighty four bc", "1984BC"},
      {"twenty twenty a d", "2020AD"},
      {"b c", nullptr},
      {"sixties", "60s"},
      {"eighteen eighties", "1880s"},
      {"nineteen nineties", "1990s"},
      {"twenty twenties", "2020s"},
      {"twenty one tens", nullptr},
      {"the nineties", nullptr},
  });
}

TEST(SpokenDate, DaysAndMonthsKeepTheCallersMonth) {
  expect_class_table(date::parse, {
      {"the first of june", "1 june"},
      {"The Fifth of MAY", "5 MAY"},
      {"the twenty first of december twenty twenty", "21 december 2020"},
      {"the first of junk", nullptr},
      {"the first of june junk", nullptr},
      {"june", nullptr},
      {"May twenty twenty", "May 2020"},
      {"may fifth", "may 5"},
      {"May five", "May 5"},
      {"May twenty first twenty twenty", "May 21 2020"},
      {"March third nineteen oh five", "March 3 1905"},
      {"June thirty", "June 30"},
      {"June thirty one", nullptr},  // a cardinal day is one word
      {"May thirty two", nullptr},
      {"May five junk", nullptr},
  });
  EXPECT_EQ(date::parse_year_number("two thousand and and five"), 2005);
  EXPECT_EQ(date::parse_year_number("one two three four"), 1234);
  EXPECT_FALSE(date::parse_year_number("nineteen oh"));
  EXPECT_FALSE(date::parse_year_number("ninety nine"));
}

TEST(SpokenTime, PeriodsAndZonesInTheCallersCase) {
  expect_class_table(time::parse, {
      {"two thirty", "02:30"},
      {"two five", "02:05"},
      {"two zero", nullptr},
      {"seven oh five", "07:05"},
      {"eleven forty five pm", "11:45 p.m."},
      {"three p m", "03:00 p.m."},
      {"seven in the morning", "07:00 a.m."},
      {"seven in the evening", "07:00 p.m."},
      {"four in the afternoon", "04:00 p.m."},
      {"SEVEN PM", "07:00 P.M."},
      {"seven Pm", "07:00 p.m."},
      {"seven a m g m t", "07:00 a.m. gmt"},
      {"SEVEN AM GMT", "07:00 A.M. GMT"},
      {"two thirty e s t", "02:30 est"},
      {"twelve", nullptr},
      {"three", nullptr},
      {"twelve pm", "12:00 p.m."},
      {"thirteen pm", "13:00 p.m."},
      {"thirty pm", nullptr},
      {"twenty five pm", nullptr},
      {"two sixty", nullptr},
      {"two oh ten", nullptr},
      {"thirteen thirty", nullptr},
      {"ten oh five", "10:05"},
      {"ten thirty", nullptr},
      {"ten thirty pm", "10:30 p.m."},
  });
}

TEST(SpokenTime, QuarterHalfOclockAndTo) {
  expect_class_table(time::parse, {
      {"quarter past two", "02:15"},
      {"half past seven", "07:30"},
      {"seven o'clock", "07:00"},
      {"seven oclock pm", "07:00 p.m."},
      {"quarter to seven", "06:45"},
      {"quarter to one", "12:45"},
      // Two numbers and "to" are a range, a time only with minutes said or a day half or zone.
      {"ten to three", nullptr},
      {"ten minutes to three", "02:50"},
      {"twenty minutes to one", "12:40"},
      {"ten to three pm est", "02:50 p.m. est"},
      {"Meet At ten to three pm", "Meet At 02:50 p.m."},
      {"meet at ten minutes to three PM", "meet at 02:50 P.M."},
      {"meet at ten to three", nullptr},
      {"quarter past", nullptr},
      // Outside the clock: hours 1 to 24, minutes before "to" 1 to 59.
      {"quarter past zero", nullptr},
      {"half past twenty five", nullptr},
      {"zero o'clock", nullptr},
      {"quarter to thirty", nullptr},
      {"sixty to three", nullptr},
      {"zero to three", nullptr},
      {"ten to zero", nullptr},
      {"ten to three to four", nullptr},
  });
  EXPECT_EQ(time::format_time(7, 5, "", ""), "07:05");
  EXPECT_EQ(time::format_time(3, 0, "p.m.", "est"), "03:00 p.m. est");
}

}  // namespace date_time_test
}  // namespace
}  // namespace normwright::itn::en
