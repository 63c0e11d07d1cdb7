// Time to list the coming events of calendars whose events repeat every second, as the events
// command asks for them (the first 200) and all of them: one event with 64 KiB of notes and
// 4000 properties of its own, and 40 plain ones. Time and memory should not grow with the
// number of occurrences in the window when only 200 are kept.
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

std::string secondly(const std::string& uid, const std::string& more) {
  std::string event = "BEGIN:VEVENT\r\nUID:";
  event += uid;
  event += "\r\nDTSTART:20240301T000000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=SECONDLY\r\n";
  event += more;
  event += "END:VEVENT\r\n";
  return event;
}

void listEvents(benchmark::State& state, const std::string& events) {
  platform::testing::TempDir root("orvik-calendar-bench");
  fs::create_directories(root / "a" / "c");
  std::ofstream(root / "a" / "c" / "e.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:bench\r\n" << events << "END:VCALENDAR\r\n";
  platform::calendar::VdirCalendarStore store(root.path(), {});
  platform::calendar::EventSelection selection;
  selection.timedOnly = true;
  selection.withoutCanceled = true;
  if (state.range(0) > 0) selection.limit = static_cast<std::size_t>(state.range(0));
  const sys_seconds from = sys_days(year(2024) / 3 / 4) + hours(9);
  for (auto _ : state) {
    auto found = store.events(from, from + hours(13), {"a/c"}, selection);
    if (found.empty()) state.SkipWithError("no events");
    benchmark::DoNotOptimize(found);
  }
}

void BM_OneLargeEvent(benchmark::State& state) {
  std::string more = "DESCRIPTION:" + std::string(64 << 10, 'n') + "\r\n";
  for (int i = 0; i < 4000; ++i) more += "X-EXTRA-" + std::to_string(i) + ":value\r\n";
  listEvents(state, secondly("large", more));
}

void BM_FortyEvents(benchmark::State& state) {
  std::string events;
  for (int i = 0; i < 40; ++i) events += secondly(std::to_string(i), "");
  listEvents(state, events);
}

// Limit 0: every occurrence in the window.
BENCHMARK(BM_OneLargeEvent)->Arg(200)->Arg(0)->ArgName("limit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FortyEvents)->Arg(200)->Arg(0)->ArgName("limit")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
