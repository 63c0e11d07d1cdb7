#include "platform/calendar/wall_clock.h"

#include <algorithm>
#include <ctime>

namespace platform::calendar {

int64_t dayNumber(int64_t year, int month, int day) {
  // Counted in eras of 400 years from March, so that leap days end the year.
  year -= month <= 2;
  const int64_t era = floorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilDate(int64_t days) {
  days += 719468;
  const int64_t era = floorDiv(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int64_t wallSecondsOf(const icaltimetype& t) {
  int64_t wall = dayNumber(t.year, t.month, t.day) * kSecondsPerDay;
  if (!t.is_date) wall += int64_t{t.hour} * 3600 + t.minute * 60 + t.second;
  return wall;
}

WallClock WallClock::of(const icaltimetype& t) {
  if (t.is_date || !t.zone) return local();
  if (t.zone == icaltimezone_get_utc_timezone()) return utc();
  return WallClock(Kind::zone, const_cast<icaltimezone*>(t.zone));
}

WallClock WallClock::of(const icaltimetype& t, const WallClock& floating) {
  if (!t.is_date && !t.zone) return WallClock(floating.kind_, floating.zone_);
  return of(t);
}

int64_t WallClock::offsetAt(int64_t moment) const {
  switch (kind_) {
    case Kind::utc: return 0;
    case Kind::local: {
      const std::time_t t = static_cast<std::time_t>(moment);
      std::tm fields{};
      if (!localtime_r(&t, &fields)) return 0;
      return fields.tm_gmtoff;
    }
    case Kind::zone: {
      icaltimetype at = icaltime_from_timet_with_zone(static_cast<time_t>(moment), 0, icaltimezone_get_utc_timezone());
      int daylight = 0;
      return icaltimezone_get_utc_offset_of_utc_time(zone_, &at, &daylight);
    }
  }
  return 0;
}

WallClock::Reading WallClock::read(int64_t wall) const {
  if (kind_ == Kind::utc) return {wall, wall};
  // Any moment a wall-clock time of this day can name lies within a day of it.
  const int64_t day = floorDiv(wall, kSecondsPerDay);
  if (day != day_) {
    before_ = offsetAt((day - 1) * kSecondsPerDay);
    after_ = offsetAt((day + 2) * kSecondsPerDay);
    day_ = day;
  }
  if (before_ == after_) return {wall - before_, wall - before_};
  // A change near this day: the time read with the offset from before it, and with the one
  // from after it, each right if the zone has that offset at that moment.
  const int64_t early = wall - before_, late = wall - after_;
  const bool earlyRight = offsetAt(early) == before_, lateRight = offsetAt(late) == after_;
  int64_t moment = early;  // in a skipped hour: the offset from before the change
  if (earlyRight && lateRight) {
    moment = std::min(early, late);  // a repeated hour: its first occurrence
  } else if (lateRight) {
    moment = late;
  }
  return {moment, wall - std::max(before_, after_)};
}

}  // namespace platform::calendar
