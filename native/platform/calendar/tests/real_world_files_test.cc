// Calendar files shaped like real exports, each with the events RFC 5545 gives for the week of
// 2024-03-04, written out by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "platform/calendar/tests/store_test_support.h"
#include "platform/calendar/vdir_calendar_store.h"
#include "platform/testing/temp_dir.h"

namespace platform::calendar {
namespace {
namespace real_world_files_test {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using namespace std::chrono_literals;

const sys_days kMonday = sys_days(std::chrono::year(2024) / 3 / 4);

using testing::iso;

// identifier, title, start, end
using Listed = std::tuple<std::string, std::string, std::string, std::string>;

class RealWorldFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // The events of the week in a calendar holding the given fixture files.
  std::vector<Listed> week(const std::vector<std::string>& fixtures) {
    const fs::path calendar = root_ / "account" / "calendar";
    fs::create_directories(calendar);
    for (const auto& name : fixtures) {
      fs::copy_file(fs::path(ORVIK_SOURCE_DIR) / "native/platform/calendar/tests/fixtures" / name, calendar / name);
    }
    VdirCalendarStore store(root_, {});
    std::vector<Listed> out;
    for (const auto& e : store.events(kMonday, kMonday + std::chrono::days(7), {"account/calendar"})) {
      out.emplace_back(e.details().eventIdentifier, e.details().title, iso(e.start), iso(e.end));
      if (e.details().status == EventStatus::canceled) std::get<1>(out.back()) += " [cancelled]";
    }
    return out;
  }

  std::vector<std::string> warnings() const { return warnings_.messages(); }

  ::platform::testing::TempDir tempDir_{"orvik-calendar-files"};
  fs::path root_ = tempDir_.path();
  testing::CapturedWarnings warnings_;
};

TEST_F(RealWorldFiles, EveryEventOfEveryFileIsListed) {
  struct Case {
    std::string fixture;
    std::vector<Listed> events;
  };
  const std::vector<Case> cases = {
      // Two calendar objects in one stream; the second defines its zone (CET, UTC+1).
      {"stream.ics",
       {{"standup-2024@example.com", "Stand-up", "2024-03-05T09:00:00Z", "2024-03-05T09:15:00Z"},
        {"review-7@example.org", "Quarterly review", "2024-03-07T13:00:00Z", "2024-03-07T14:30:00Z"}}},
      // Neither event has a UID: both stay, the weekly one with its exception.
      {"no-uid.ics",
       {{"", "Dentist", "2024-03-04T10:00:00Z", "2024-03-04T11:00:00Z"},
        {"", "Swimming", "2024-03-04T16:00:00Z", "2024-03-04T17:00:00Z"},
        {"", "Swimming", "2024-03-08T16:00:00Z", "2024-03-08T17:00:00Z"}}},
      // Monday's instance moved to Tuesday, Thursday's excluded; a cancelled event stays
      // (the program leaves it out).
      {"rescheduled.ics",
       {{"1on1@google.com", "1:1 (moved)", "2024-03-05T17:00:00Z", "2024-03-05T18:00:00Z"},
        {"lunch@google.com", "Team lunch [cancelled]", "2024-03-08T12:00:00Z", "2024-03-08T13:00:00Z"}}},
      // A zone known only from the file: daylight saving starts on Sunday the 10th.
      {"outlook-zone.ics",
       {{"040000008200E00074C5B7101A82E00800000000", "Morning sync", "2024-03-08T14:00:00Z", "2024-03-08T14:30:00Z"},
        {"040000008200E00074C5B7101A82E00800000000", "Morning sync", "2024-03-09T14:00:00Z", "2024-03-09T14:30:00Z"},
        {"040000008200E00074C5B7101A82E00800000000", "Morning sync", "2024-03-10T13:00:00Z", "2024-03-10T13:30:00Z"}}},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_ / "account");
    EXPECT_EQ(week({c.fixture}), c.events) << c.fixture;
  }
  EXPECT_THAT(warnings(), ::testing::IsEmpty());
}

TEST_F(RealWorldFiles, WhatCannotBeReadIsLeftOutWithOneWarningPerFile) {
  const std::vector<Listed> expected = {
      {"shifts@example.com", "Shift handover", "2024-03-05T06:00:00Z", "2024-03-05T06:30:00Z"},
      {"good-1@example.com", "Before the broken one", "2024-03-05T08:00:00Z", "2024-03-05T08:30:00Z"},
      {"shifts@example.com", "Shift handover", "2024-03-05T14:00:00Z", "2024-03-05T14:30:00Z"},
      {"shifts@example.com", "Shift handover", "2024-03-05T22:00:00Z", "2024-03-05T22:30:00Z"},
      {"shifts@example.com", "Shift handover", "2024-03-06T06:00:00Z", "2024-03-06T06:30:00Z"},
      {"good-2@example.com", "After the broken one", "2024-03-06T08:00:00Z", "2024-03-06T08:30:00Z"},
  };
  EXPECT_EQ(week({"broken.ics", "truncated.ics", "never.ics"}), expected);
  // broken.ics: a start and a rule that cannot be read; truncated.ics: refused whole;
  // never.ics: a counted rule that never matches runs out of steps long before the week (its
  // thirtieths of February are known to be none by then).
  const auto logged = warnings();
  ASSERT_EQ(logged.size(), 3u) << ::testing::PrintToString(logged);
  EXPECT_THAT(logged[0], ::testing::AllOf(::testing::HasSubstr("/broken.ics"), ::testing::HasSubstr("DTSTART")));
  EXPECT_THAT(logged[1], ::testing::AllOf(::testing::HasSubstr("/never.ics"),
                                          ::testing::HasSubstr("rule FREQ=SECONDLY;COUNT=5")));
  EXPECT_THAT(logged[2], ::testing::HasSubstr("/truncated.ics"));
}

}  // namespace real_world_files_test
}  // namespace
}  // namespace platform::calendar
