// Repeating events where readers go wrong, each with the occurrences worked out by hand: BYxxx
// parts of rules that repeat within a day, local times that a clock change skips or repeats,
// durations in days across a change, the first occurrences of a rule across a skipped hour, and
// rules whose matches lie years apart.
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
namespace recurrence_cases_test {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;
using testing::iso;

sys_seconds at(const std::string& iso) {
  std::tm f{};
  strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &f);
  return sys_seconds(std::chrono::seconds(timegm(&f)));
}

class RecurrenceCases : public ::testing::Test {
 protected:
  void TearDown() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // "start end" of each occurrence of the event lines in [from, to), read in local time `tz`.
  std::vector<std::string> occurrences(const std::string& event, const std::string& from, const std::string& to,
                                       const std::string& tz = "UTC", const EventSelection& selection = {}) {
    setenv("TZ", tz.c_str(), 1);
    tzset();
    warnings_.clear();
    fs::remove_all(root_ / "a");
    fs::create_directories(root_ / "a" / "c");
    std::ofstream(root_ / "a" / "c" / "e.ics", std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//orvik tests//EN\r\nBEGIN:VEVENT\r\nUID:e\r\n"
        << event << "END:VEVENT\r\nEND:VCALENDAR\r\n";
    VdirCalendarStore store(root_, {});
    std::vector<std::string> out;
    for (const auto& o : store.events(at(from), at(to), {"a/c"}, selection))
      out.push_back(iso(o.start) + " " + iso(o.end));
    return out;
  }

  std::vector<std::string> warnings() const { return warnings_.messages(); }

  ::platform::testing::TempDir tempDir_{"orvik-calendar-cases"};
  fs::path root_ = tempDir_.path();
  testing::CapturedWarnings warnings_;
};

TEST_F(RecurrenceCases, OccurrencesAsTheRulesDefineThem) {
  struct Case {
    std::string name, event, from, to, tz;
    std::vector<std::string> expected;  // "start end"
  };
  const std::vector<Case> cases = {
      // DTSTART is the first occurrence whether or not the rule yields it.
      {"hourly keeps its hours",
       "DTSTART:20261215T060000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;BYHOUR=9,17\r\n",
       "2026-12-15T06:00:00Z",
       "2026-12-17T06:00:00Z",
       "UTC",
       {"2026-12-15T06:00:00Z 2026-12-15T06:30:00Z", "2026-12-15T09:00:00Z 2026-12-15T09:30:00Z",
        "2026-12-15T17:00:00Z 2026-12-15T17:30:00Z", "2026-12-16T09:00:00Z 2026-12-16T09:30:00Z",
        "2026-12-16T17:00:00Z 2026-12-16T17:30:00Z"}},
      {"minutely keeps its minutes",
       "DTSTART:20261215T060000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL=5;BYMINUTE=10,20\r\n",
       "2026-12-15T06:00:00Z",
       "2026-12-15T08:00:00Z",
       "UTC",
       {"2026-12-15T06:00:00Z 2026-12-15T06:00:00Z", "2026-12-15T06:10:00Z 2026-12-15T06:10:00Z",
        "2026-12-15T06:20:00Z 2026-12-15T06:20:00Z", "2026-12-15T07:10:00Z 2026-12-15T07:10:00Z",
        "2026-12-15T07:20:00Z 2026-12-15T07:20:00Z"}},
      {"secondly keeps its hours, minutes and seconds",
       "DTSTART:20261215T000000Z\r\nRRULE:FREQ=SECONDLY;BYHOUR=9;BYMINUTE=30;BYSECOND=0,15\r\n",
       "2026-12-15T00:00:01Z",
       "2026-12-17T00:00:00Z",
       "UTC",
       {"2026-12-15T09:30:00Z 2026-12-15T09:30:00Z", "2026-12-15T09:30:15Z 2026-12-15T09:30:15Z",
        "2026-12-16T09:30:00Z 2026-12-16T09:30:00Z", "2026-12-16T09:30:15Z 2026-12-16T09:30:15Z"}},
      // A skipped local time takes the offset from before the change; later days keep the
      // local time.
      {"daily from a skipped time",
       "DTSTART;TZID=America/New_York:20260308T023000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n",
       "2026-03-07T00:00:00Z",
       "2026-03-12T00:00:00Z",
       "UTC",
       {"2026-03-08T07:30:00Z 2026-03-08T07:30:00Z", "2026-03-09T06:30:00Z 2026-03-09T06:30:00Z",
        "2026-03-10T06:30:00Z 2026-03-10T06:30:00Z"}},
      {"a single event at a skipped time",
       "DTSTART;TZID=America/New_York:20260308T023000\r\nDURATION:PT1H\r\n",
       "2026-03-07T00:00:00Z",
       "2026-03-12T00:00:00Z",
       "UTC",
       {"2026-03-08T07:30:00Z 2026-03-08T08:30:00Z"}},
      {"a floating event at a skipped time",
       "DTSTART:20260308T023000\r\nDURATION:PT1H\r\n",
       "2026-03-07T00:00:00Z",
       "2026-03-12T00:00:00Z",
       "America/New_York",
       {"2026-03-08T07:30:00Z 2026-03-08T08:30:00Z"}},
      // The skipped 02:30 and 03:30 name one moment, which is one occurrence; both count.
      {"hourly through a skipped hour",
       "DTSTART;TZID=America/New_York:20260308T003000\r\nRRULE:FREQ=HOURLY;COUNT=5\r\n",
       "2026-03-07T00:00:00Z",
       "2026-03-12T00:00:00Z",
       "UTC",
       {"2026-03-08T05:30:00Z 2026-03-08T05:30:00Z", "2026-03-08T06:30:00Z 2026-03-08T06:30:00Z",
        "2026-03-08T07:30:00Z 2026-03-08T07:30:00Z", "2026-03-08T08:30:00Z 2026-03-08T08:30:00Z"}},
      // A repeated local time is its first occurrence.
      {"a single event at a repeated time",
       "DTSTART;TZID=Europe/Berlin:20261025T023000\r\n",
       "2026-10-24T00:00:00Z",
       "2026-10-27T00:00:00Z",
       "UTC",
       {"2026-10-25T00:30:00Z 2026-10-25T00:30:00Z"}},
      {"daily through a repeated time",
       "DTSTART;TZID=America/New_York:20261031T013000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n",
       "2026-10-30T00:00:00Z",
       "2026-11-04T00:00:00Z",
       "UTC",
       {"2026-10-31T05:30:00Z 2026-10-31T05:30:00Z", "2026-11-01T05:30:00Z 2026-11-01T05:30:00Z",
        "2026-11-02T06:30:00Z 2026-11-02T06:30:00Z"}},
      // Days of a duration are calendar days; hours and DTEND are exact.
      {"a day across the change",
       "DTSTART;TZID=Europe/Berlin:20260328T100000\r\nDURATION:P1D\r\n",
       "2026-03-27T00:00:00Z",
       "2026-03-31T00:00:00Z",
       "UTC",
       {"2026-03-28T09:00:00Z 2026-03-29T08:00:00Z"}},
      {"24 hours across the change",
       "DTSTART;TZID=Europe/Berlin:20260328T100000\r\nDURATION:PT24H\r\n",
       "2026-03-27T00:00:00Z",
       "2026-03-31T00:00:00Z",
       "UTC",
       {"2026-03-28T09:00:00Z 2026-03-29T09:00:00Z"}},
      {"a day and an hour across the change",
       "DTSTART;TZID=Europe/Berlin:20260328T100000\r\nDURATION:P1DT1H\r\n",
       "2026-03-27T00:00:00Z",
       "2026-03-31T00:00:00Z",
       "UTC",
       {"2026-03-28T09:00:00Z 2026-03-29T09:00:00Z"}},
      {"an end across the change",
       "DTSTART;TZID=Europe/Berlin:20260328T100000\r\nDTEND;TZID=Europe/Berlin:20260329T100000\r\n",
       "2026-03-27T00:00:00Z",
       "2026-03-31T00:00:00Z",
       "UTC",
       {"2026-03-28T09:00:00Z 2026-03-29T08:00:00Z"}},
      {"weekly days across the change",
       "DTSTART;TZID=Europe/Berlin:20260321T100000\r\nDURATION:P1D\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n",
       "2026-03-20T00:00:00Z",
       "2026-04-10T00:00:00Z",
       "UTC",
       {"2026-03-21T09:00:00Z 2026-03-22T09:00:00Z", "2026-03-28T09:00:00Z 2026-03-29T08:00:00Z",
        "2026-04-04T08:00:00Z 2026-04-05T08:00:00Z"}},
      {"an all-day event on the day of the change",
       "DTSTART;VALUE=DATE:20260329\r\n",
       "2026-03-28T00:00:00Z",
       "2026-03-31T00:00:00Z",
       "Europe/Berlin",
       {"2026-03-28T23:00:00Z 2026-03-29T22:00:00Z"}},
      // What stays as it was: DTSTART off the rule is the first of COUNT; a changed instance
      // shows where the rule no longer yields the instance.
      {"DTSTART off the rule",
       "DTSTART:20260302T100000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=2\r\n",
       "2026-03-01T00:00:00Z",
       "2026-03-31T00:00:00Z",
       "UTC",
       {"2026-03-02T10:00:00Z 2026-03-02T10:00:00Z", "2026-03-03T10:00:00Z 2026-03-03T10:00:00Z"}},
      // Matches years apart are found without searching every candidate.
      {"once in four years",
       "DTSTART:20200101T090000Z\r\nRRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYSETPOS=1\r\n",
       "2028-02-01T00:00:00Z",
       "2028-03-10T00:00:00Z",
       "UTC",
       {"2028-02-29T09:00:00Z 2028-02-29T09:00:00Z"}},
      {"once in four years, counted",
       "DTSTART:19000101T090000Z\r\nRRULE:FREQ=SECONDLY;COUNT=40;BYMONTH=2;BYMONTHDAY=29;BYHOUR=9;BYMINUTE=0;BYSECOND="
       "0\r\n",
       "2028-02-01T00:00:00Z",
       "2028-03-10T00:00:00Z",
       "UTC",
       {"2028-02-29T09:00:00Z 2028-02-29T09:00:00Z"}},
      {"never",
       "DTSTART:20200101T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3;BYMONTH=2;BYMONTHDAY=30;BYSETPOS=-1\r\n",
       "2028-02-01T00:00:00Z",
       "2028-03-10T00:00:00Z",
       "UTC",
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(occurrences(c.event, c.from, c.to, c.tz), c.expected) << c.name;
    EXPECT_THAT(warnings(), ::testing::IsEmpty()) << c.name;
  }
}

TEST_F(RecurrenceCases, ChangedInstancesShowWhereTheRuleNoLongerYieldsThem) {
  const std::string master = "DTSTART:20260302T100000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20260303T100000Z\r\n";
  fs::create_directories(root_ / "a" / "c");
  std::ofstream(root_ / "a" / "c" / "e.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//orvik tests//EN\r\nBEGIN:VEVENT\r\nUID:e\r\n"
      << master
      << "END:VEVENT\r\n"
         // The excluded instance, and one past COUNT.
         "BEGIN:VEVENT\r\nUID:e\r\nRECURRENCE-ID:20260303T100000Z\r\nDTSTART:20260303T120000Z\r\nSUMMARY:moved\r\nEND:"
         "VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:e\r\nRECURRENCE-ID:20260310T100000Z\r\nDTSTART:20260310T100000Z\r\nSUMMARY:late\r\nEND:"
         "VEVENT\r\n"
         "END:VCALENDAR\r\n";
  setenv("TZ", "UTC", 1);
  tzset();
  VdirCalendarStore store(root_, {});
  std::vector<std::string> found;
  for (const auto& o : store.events(at("2026-03-01T00:00:00Z"), at("2026-03-31T00:00:00Z"), {"a/c"})) {
    found.push_back(iso(o.start) + " " + o.details().title);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"2026-03-02T10:00:00Z ", "2026-03-03T12:00:00Z moved",
                                             "2026-03-04T10:00:00Z ", "2026-03-10T10:00:00Z late"}));
}

TEST_F(RecurrenceCases, TheFirstOccurrencesAcrossASkippedHourAreThoseOfAllOccurrences) {
  // Every second from just before Berlin's clocks skip 02:00 to 03:00: the skipped seconds name
  // the same moments as the first hour after the change and count once.
  const std::string event = "DTSTART;TZID=Europe/Berlin:20260329T015840\r\nRRULE:FREQ=SECONDLY\r\n";
  const std::string from = "2026-03-29T00:50:00Z", to = "2026-03-29T03:00:00Z";
  const auto all = occurrences(event, from, to);
  ASSERT_EQ(all.size(), 80u + 2 * 3600);  // 00:58:40Z to 02:59:59Z
  EventSelection selection;
  selection.limit = 200;
  const auto first = occurrences(event, from, to, "UTC", selection);
  EXPECT_EQ(first, std::vector<std::string>(all.begin(), all.begin() + 200));
  EXPECT_EQ(first.back(), "2026-03-29T01:01:59Z 2026-03-29T01:01:59Z");
}

TEST_F(RecurrenceCases, WhatTheSelectionLeavesOutIsNotWarnedAbout) {
  // A rule repeating within the day cannot be followed on dates.
  const std::string event = "DTSTART;VALUE=DATE:20261215\r\nRRULE:FREQ=HOURLY\r\n";
  EventSelection timed;
  timed.timedOnly = true;
  EXPECT_THAT(occurrences(event, "2026-12-15T00:00:00Z", "2026-12-17T00:00:00Z", "UTC", timed), ::testing::IsEmpty());
  EXPECT_THAT(warnings(), ::testing::IsEmpty());
  EXPECT_THAT(occurrences(event, "2026-12-15T00:00:00Z", "2026-12-17T00:00:00Z"), ::testing::IsEmpty());
  EXPECT_THAT(warnings(), ::testing::ElementsAre(::testing::HasSubstr("the rule FREQ=HOURLY repeats within a day")));
}

}  // namespace recurrence_cases_test
}  // namespace
}  // namespace platform::calendar
