// iCalendar files of a calendar folder, read by the calendar store over a two-month window.
#include <chrono>
#include <cstdint>
#include <exception>

#include "fuzz/fuzz_support.h"
#include "platform/calendar/vdir_calendar_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto root = orvik::fuzz::scratch() / "calendars";
  orvik::fuzz::writeFile(root / "account" / "work" / "event.ics",
                         std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    platform::calendar::VdirCalendarStore store(root, {"me@example.com"});
    store.calendars();
    using namespace std::chrono;
    const sys_seconds start = sys_days(year(2024) / January / 1);
    store.events(start, start + days(60), {"account/work"});
  } catch (const std::exception&) {
  }
  return 0;
}
