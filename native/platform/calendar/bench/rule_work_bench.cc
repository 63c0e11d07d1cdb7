// Time to list the coming 13 hours of calendars whose events make a reader work, as the events
// command asks (the first 200), by the number of events: rules that match once in years and are
// counted from years back, rules that never match and run out of steps, and one event per file
// each with its own Outlook zone definition (changes from 1601 on). Time should grow in
// proportion to the number of events, and one event's work should be bounded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/calendar/vdir_calendar_store.h"
#include "platform/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const std::string kHeader = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:bench\r\n";
const std::string kOutlookZone =
    "BEGIN:VTIMEZONE\r\nTZID:Eastern Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16011104T020000\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010311T020000\r\nRRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nTZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

std::string event(int i, const std::string& timing) {
  const std::string name = std::to_string(i);
  std::string text = "BEGIN:VEVENT\r\nUID:e";
  text += name;
  text += "\r\nSUMMARY:e";
  text += name;
  text += "\r\n";
  text += timing;
  text += "DURATION:PT30M\r\nEND:VEVENT\r\n";
  return text;
}

// `files` calendar files of the given text, listed as the events command lists them.
void listEvents(benchmark::State& state, const std::vector<std::string>& files) {
  platform::testing::TempDir root("orvik-calendar-bench");
  fs::create_directories(root / "a" / "c");
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::ofstream(root / "a" / "c" / (std::to_string(i) + ".ics"), std::ios::binary) << files[i];
  }
  platform::calendar::EventSelection selection;
  selection.timedOnly = true;
  selection.withoutCanceled = true;
  selection.limit = 200;
  const sys_seconds from = sys_days(year(2028) / 2 / 28) + hours(20);
  for (auto _ : state) {
    platform::calendar::VdirCalendarStore store(root.path(), {});
    benchmark::DoNotOptimize(store.events(from, from + hours(13), {"a/c"}, selection));
  }
  state.counters["events"] = static_cast<double>(state.range(0));
}

// Every 29th of February, counted from 1990: found years apart.
void BM_MatchesYearsApart(benchmark::State& state) {
  std::string events;
  for (int i = 0; i < state.range(0); ++i) {
    events += event(i, "DTSTART:19900101T090000Z\r\nRRULE:FREQ=DAILY;COUNT=100;BYMONTH=2;BYMONTHDAY=29;BYSETPOS=1\r\n");
  }
  listEvents(state, {kHeader + events + "END:VCALENDAR\r\n"});
}

// Odd seconds of a rule that only meets even ones, counted from 2000: each runs out of steps.
void BM_RulesThatRunOutOfSteps(benchmark::State& state) {
  std::string events;
  for (int i = 0; i < state.range(0); ++i) {
    events += event(i, "DTSTART:20000101T000000Z\r\nRRULE:FREQ=SECONDLY;INTERVAL=2;COUNT=5;BYSECOND=1\r\n");
  }
  listEvents(state, {kHeader + events + "END:VCALENDAR\r\n"});
}

// One weekly event per file, each file with its own copy of Outlook's zone.
void BM_FilesWithOutlookZones(benchmark::State& state) {
  std::vector<std::string> files;
  for (int i = 0; i < state.range(0); ++i) {
    files.push_back(
        kHeader + kOutlookZone +
        event(i, "DTSTART;TZID=Eastern Standard Time:20260105T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU\r\n") +
        "END:VCALENDAR\r\n");
  }
  listEvents(state, files);
}

BENCHMARK(BM_MatchesYearsApart)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RulesThatRunOutOfSteps)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesWithOutlookZones)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
