// Dates and times whose fields name no moment leave their event out with a warning; they are
// never read as the moment their fields would roll over to. Edge dates that exist are kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/calendar/tests/store_test_support.h"
#include "platform/calendar/vdir_calendar_store.h"
#include "platform/testing/temp_dir.h"

namespace platform::calendar {
namespace {
namespace impossible_times_test {

namespace fs = std::filesystem;

using testing::iso;

TEST(ImpossibleTimes, LeaveTheirEventOutWhileEdgeDatesAreKept) {
  setenv("TZ", "UTC", 1);  // floating times and dates read as UTC
  tzset();
  testing::CapturedWarnings warnings;

  struct Case {
    std::string timing;                // the event's timing lines
    std::optional<std::string> start;  // nullopt: the event is left out
  };
  const std::vector<Case> cases = {
      {"DTSTART:20241345T256199Z", std::nullopt},
      {"DTSTART:20241301T100000Z", std::nullopt},  // month 13
      {"DTSTART:20240001T100000Z", std::nullopt},
      {"DTSTART:20240100T100000Z", std::nullopt},  // day 0
      {"DTSTART:20240132T100000Z", std::nullopt},
      {"DTSTART:20240431T100000Z", std::nullopt},  // April has 30 days
      {"DTSTART:20230229T100000Z", std::nullopt},  // not a leap year
      {"DTSTART:21000229T100000Z", std::nullopt},  // a century year not divisible by 400
      {"DTSTART:20240101T240000Z", std::nullopt},
      {"DTSTART:20240101T106000Z", std::nullopt},
      {"DTSTART:20240101T100061Z", std::nullopt},
      {"DTSTART:20240229T100000Z", "2024-02-29T10:00:00Z"},
      {"DTSTART:20000229T100000Z", "2000-02-29T10:00:00Z"},
      {"DTSTART:20241231T235959Z", "2024-12-31T23:59:59Z"},
      {"DTSTART:20161231T235960Z", "2017-01-01T00:00:00Z"},  // a leap second: the moment after it
      {"DTSTART;TZID=Test/Plus2:20240230T100000", std::nullopt},
      {"DTSTART;TZID=Test/Plus2:20240101T250000", std::nullopt},
      {"DTSTART;TZID=Test/Plus2:20240229T100000", "2024-02-29T08:00:00Z"},
      {"DTSTART:20240631T100000", std::nullopt},  // floating
      {"DTSTART:20240630T100000", "2024-06-30T10:00:00Z"},
      {"DTSTART;VALUE=DATE:20230229", std::nullopt},
      {"DTSTART;VALUE=DATE:20241232", std::nullopt},
      {"DTSTART;VALUE=DATE:20240229", "2024-02-29T00:00:00Z"},
      // The other properties that place an event in time.
      {"DTSTART:20240301T100000Z\nDTEND:20240301T250000Z", std::nullopt},
      {"DTSTART;TZID=Test/Plus2:20240228T230000\nDTEND;TZID=Test/Plus2:20240229T010000",
       "2024-02-28T21:00:00Z"},
      {"DTSTART:20240301T100000Z\nRRULE:FREQ=DAILY;UNTIL=20240332T000000Z", std::nullopt},
      {"DTSTART:20240301T100000Z\nEXDATE:20240230T100000Z", std::nullopt},
      {"DTSTART:20240301T100000Z\nRDATE:20240230T100000Z", std::nullopt},
      {"RECURRENCE-ID:20240230T100000Z\nDTSTART:20240301T100000Z", std::nullopt},
  };
  const auto from = std::chrono::sys_days(std::chrono::year(1999) / 1 / 1);
  const auto to = std::chrono::sys_days(std::chrono::year(2101) / 1 / 1);
  for (const auto& c : cases) {
    platform::testing::TempDir root("orvik-calendar-times");
    fs::create_directories(root / "a" / "c");
    std::ofstream(root / "a" / "c" / "e.ics")
        << "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//orvik tests//EN\n"
           "BEGIN:VTIMEZONE\nTZID:Test/Plus2\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0200\n"
           "TZOFFSETTO:+0200\nEND:STANDARD\nEND:VTIMEZONE\n"
           "BEGIN:VEVENT\nUID:e\n"
        << c.timing << "\nSUMMARY:Case\nEND:VEVENT\nEND:VCALENDAR\n";
    warnings.clear();
    VdirCalendarStore store(root.path(), {});
    std::vector<std::string> starts;
    for (const auto& event : store.events(from, to, {"a/c"})) starts.push_back(iso(event.start));
    if (c.start) {
      EXPECT_EQ(starts, std::vector<std::string>{*c.start}) << c.timing;
      EXPECT_THAT(warnings.messages(), ::testing::IsEmpty()) << c.timing;
    } else {
      EXPECT_THAT(starts, ::testing::IsEmpty()) << c.timing;
      const auto logged = warnings.messages();
      EXPECT_EQ(logged.size(), 1u) << c.timing;
      if (!logged.empty()) {
        EXPECT_THAT(logged[0], ::testing::HasSubstr("e.ics")) << c.timing;
      }
    }
  }
}

}  // namespace impossible_times_test
}  // namespace
}  // namespace platform::calendar
