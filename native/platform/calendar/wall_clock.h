#pragma once

// Dates and wall-clock times of iCalendar values, and the moments they name (internal to the
// calendar store).

#include <libical/ical.h>

#include <cstdint>
#include <limits>

namespace platform::calendar {

constexpr int64_t kSecondsPerDay = 86400;

inline int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t dayNumber(int64_t year, int month, int day);
struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};
CivilDate civilDate(int64_t dayNumber);
// Monday 0 .. Sunday 6.
inline int weekdayOf(int64_t dayNumber) { return static_cast<int>(dayNumber + 3 - 7 * floorDiv(dayNumber + 3, 7)); }
bool isLeapYear(int64_t year);
int daysInMonth(int64_t year, int month);

// Wall-clock seconds: a date and time of day counted as if it were UTC. A date is its midnight.
int64_t wallSecondsOf(const icaltimetype& t);

// Where wall-clock times become moments: a time zone, UTC, or the process's local time (for
// floating times and dates). A local time that a clock change skips is read with the offset
// from before the change; one that it repeats is its first occurrence. Not for use by more than
// one thread at once: it keeps the offsets of the last day it read.
class WallClock {
 public:
  static WallClock utc() { return WallClock(Kind::utc, nullptr); }
  static WallClock local() { return WallClock(Kind::local, nullptr); }
  // The clock of a value: its zone, UTC, or local time for dates and floating times.
  static WallClock of(const icaltimetype& t);
  // As `of`, but a floating time (not a date) is read on `floating`'s clock: the zone of the
  // event it belongs to.
  static WallClock of(const icaltimetype& t, const WallClock& floating);

  struct Reading {
    int64_t moment;
    // No later wall-clock time reads as a moment before this one (a time in a skipped hour
    // reads later than the times just after the change).
    int64_t earliestAfter;
  };
  Reading read(int64_t wall) const;
  int64_t moment(int64_t wall) const { return read(wall).moment; }
  // Seconds to add to UTC for the wall-clock time at a moment.
  int64_t offsetAt(int64_t moment) const;

 private:
  enum class Kind { utc, local, zone };
  WallClock(Kind kind, icaltimezone* zone) : kind_(kind), zone_(zone) {}

  Kind kind_;
  icaltimezone* zone_;
  // Offsets a day before and two days after the start of the last day read: when they agree,
  // no change lies near it (zones never change twice within three days).
  mutable int64_t day_ = std::numeric_limits<int64_t>::min();
  mutable int64_t before_ = 0;
  mutable int64_t after_ = 0;
};

// The moment of a value, floating times read on `floating`.
inline int64_t momentOf(const icaltimetype& t, const WallClock& floating) {
  return WallClock::of(t, floating).moment(wallSecondsOf(t));
}
inline int64_t momentOf(const icaltimetype& t) { return momentOf(t, WallClock::local()); }

}  // namespace platform::calendar
