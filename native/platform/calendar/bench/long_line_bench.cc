// Time to read one event whose attachment or title is one long content line, by its size in
// MiB, unfolded (one line) and folded at 75 bytes as writers fold. Time should grow in
// proportion to the size.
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

std::string folded(const std::string& line) {
  std::string out;
  for (std::size_t at = 0; at < line.size(); at += at == 0 ? 75 : 74) {
    if (at > 0) out += ' ';
    out.append(line, at, at == 0 ? 75 : 74);
    out += "\r\n";
  }
  return out;
}

void readOneEvent(benchmark::State& state, const std::string& property) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const bool fold = state.range(1) != 0;
  std::string value;
  value.reserve(bytes);
  while (value.size() < bytes) value += "QUJDRGVmZ2hpamtsbW5vcA";
  value.resize(bytes);
  const std::string line = property + value;
  platform::testing::TempDir root("orvik-calendar-bench");
  fs::create_directories(root / "a" / "c");
  std::ofstream(root / "a" / "c" / "e.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:bench\r\nBEGIN:VEVENT\r\nUID:e\r\n"
         "DTSTART:20240304T100000Z\r\nDTEND:20240304T110000Z\r\nSUMMARY:short\r\n"
      << (fold ? folded(line) : line + "\r\n") << "END:VEVENT\r\nEND:VCALENDAR\r\n";
  platform::calendar::VdirCalendarStore store(root.path(), {});
  const sys_seconds from = sys_days(year(2024) / 3 / 4);
  for (auto _ : state) {
    auto events = store.events(from, from + days(1), {"a/c"});
    if (events.size() != 1) state.SkipWithError("the event was not read");
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_LongAttachment(benchmark::State& state) { readOneEvent(state, "ATTACH;ENCODING=BASE64;VALUE=BINARY:"); }
void BM_LongTitle(benchmark::State& state) { readOneEvent(state, "SUMMARY:"); }

BENCHMARK(BM_LongAttachment)->ArgsProduct({{1, 2, 4, 8, 16}, {0, 1}})->ArgNames({"MiB", "folded"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTitle)->ArgsProduct({{1, 2, 4, 8, 16}, {0, 1}})->ArgNames({"MiB", "folded"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
