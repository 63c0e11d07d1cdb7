#include "platform/calendar/recurrence_expansion.h"

#include <algorithm>
#include <ctime>

namespace platform::calendar {
namespace {

constexpr int64_t kDay = 86400;
// Wall-clock time and the epoch differ by a zone's offset, which is less than this.
constexpr int64_t kZoneMargin = 2 * kDay;

template <size_t N>
std::vector<int> values(const short (&list)[N]) {
  std::vector<int> out;
  for (size_t i = 0; i < N && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) out.push_back(list[i]);
  return out;
}

bool contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// A list of day numbers that may count from the end (-1 = the last of `length`).
bool matchesDay(const std::vector<int>& list, int day, int length) {
  for (int v : list) {
    if (v == day || (v < 0 && length + 1 + v == day)) return true;
  }
  return false;
}

// Wall-clock seconds: the fields of a time read as if they were UTC.
int64_t wallSeconds(const icaltimetype& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<int64_t>(timegm(&tm));
}

// The moment of wall-clock seconds in the zone (and kind) of `dtstart`.
int64_t epochOfWall(const icaltimetype& dtstart, int64_t wall) {
  const time_t asTime = static_cast<time_t>(wall);
  std::tm f{};
  gmtime_r(&asTime, &f);
  icaltimetype t = dtstart;
  t.year = f.tm_year + 1900;
  t.month = f.tm_mon + 1;
  t.day = f.tm_mday;
  t.hour = f.tm_hour;
  t.minute = f.tm_min;
  t.second = f.tm_sec;
  t.is_date = 0;
  return toEpoch(t);
}

// Rules repeating within a day, followed candidate by candidate: libical's own iterator searches
// without end for a match that never comes (e.g. every second of a 30th of February).
RuleStarts subDailyStarts(const icalrecurrencetype& rule, icaltimetype dtstart, int64_t from, int64_t to,
                          int64_t maxCandidates, std::size_t maxStarts) {
  RuleStarts result;
  const int64_t unit = rule.freq == ICAL_HOURLY_RECURRENCE ? 3600 : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 1;
  const int64_t step = unit * std::max<int64_t>(1, rule.interval);
  const std::vector<int> seconds = values(rule.by_second), minutes = values(rule.by_minute), hours = values(rule.by_hour),
                         days = values(rule.by_day), monthDays = values(rule.by_month_day),
                         yearDays = values(rule.by_year_day), months = values(rule.by_month),
                         positions = values(rule.by_set_pos);
  // Within each period: what the coarser unit expands into (minutes and seconds of an hour,
  // seconds of a minute), as offsets from the period's start.
  std::vector<int64_t> offsets;
  const int64_t start = wallSeconds(dtstart);
  if (rule.freq == ICAL_SECONDLY_RECURRENCE) {
    offsets = {0};
  } else {
    const std::vector<int> secondList = seconds.empty() ? std::vector<int>{dtstart.second} : seconds;
    const std::vector<int> minuteList = rule.freq == ICAL_HOURLY_RECURRENCE && !minutes.empty()
                                            ? minutes
                                            : std::vector<int>{rule.freq == ICAL_HOURLY_RECURRENCE ? dtstart.minute : 0};
    for (int m : minuteList)
      for (int s : secondList) offsets.push_back((rule.freq == ICAL_HOURLY_RECURRENCE ? m * 60 : 0) + s);
    std::sort(offsets.begin(), offsets.end());
  }
  const int64_t base = start - start % unit;
  const bool counted = rule.count > 0;
  const bool hasUntil = !icaltime_is_null_time(rule.until);
  const int64_t until = hasUntil ? toEpoch(rule.until) : 0;
  // Without a count nothing before the window matters: start a little before it, then skip the
  // periods whose latest candidate is still earlier than `from`, found by halving (wall-clock
  // time and the epoch rise together), instead of converting every candidate on the way.
  int64_t k = 0;
  if (!counted) {
    if (from - kZoneMargin > base) k = (from - kZoneMargin - base) / step;
    auto before = [&](int64_t period) { return epochOfWall(dtstart, base + period * step + offsets.back()) < from; };
    if (before(k)) {
      int64_t later = std::max(k + 1, (from + kZoneMargin - base) / step + 1);
      while (later - k > 1) {
        const int64_t middle = k + (later - k) / 2;
        (before(middle) ? k : later) = middle;
      }
      ++k;
    }
  }

  int64_t candidates = 0, occurrences = 0;
  for (;; ++k) {
    const int64_t period = base + k * step;
    if (period > to + kZoneMargin) return result;
    std::vector<int64_t> set;
    for (const int64_t offset : offsets) {
      if (++candidates > maxCandidates) {
        result.complete = false;
        return result;
      }
      const int64_t wall = period + offset;
      const time_t asTime = static_cast<time_t>(wall);
      std::tm f{};
      gmtime_r(&asTime, &f);
      const int year = f.tm_year + 1900, month = f.tm_mon + 1;
      if (!months.empty() && !contains(months, month)) continue;
      if (!monthDays.empty() && !matchesDay(monthDays, f.tm_mday, icaltime_days_in_month(month, year))) continue;
      if (!yearDays.empty() && !matchesDay(yearDays, f.tm_yday + 1, icaltime_days_in_year(year))) continue;
      if (!days.empty()) {
        bool any = false;
        for (int d : days) any = any || static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(d))) == f.tm_wday + 1;
        if (!any) continue;
      }
      if (rule.freq != ICAL_HOURLY_RECURRENCE && !hours.empty() && !contains(hours, f.tm_hour)) continue;
      if (rule.freq == ICAL_SECONDLY_RECURRENCE && !minutes.empty() && !contains(minutes, f.tm_min)) continue;
      if (rule.freq == ICAL_SECONDLY_RECURRENCE && !seconds.empty() && !contains(seconds, f.tm_sec)) continue;
      set.push_back(wall);
    }
    if (!positions.empty()) {
      std::vector<int64_t> chosen;
      const int n = static_cast<int>(set.size());
      for (int p : positions) {
        const int index = p > 0 ? p - 1 : n + p;
        if (index >= 0 && index < n) chosen.push_back(set[static_cast<size_t>(index)]);
      }
      std::sort(chosen.begin(), chosen.end());
      chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
      set = chosen;
    }
    for (const int64_t wall : set) {
      if (wall < start) continue;
      const int64_t s = epochOfWall(dtstart, wall);
      if (hasUntil && s > until) return result;
      if (counted && ++occurrences > rule.count) return result;
      if (s >= to) return result;
      if (s >= from) {
        result.starts.push_back(s);
        if (result.starts.size() >= maxStarts) return result;
      }
    }
  }
}

RuleStarts libicalStarts(const icalrecurrencetype& rule, icaltimetype dtstart, int64_t from, int64_t to,
                         int64_t maxCandidates, std::size_t maxStarts) {
  RuleStarts result;
  icalrecur_iterator* it = icalrecur_iterator_new(rule, dtstart);
  if (!it) {
    result.complete = false;
    return result;
  }
  result.complete = false;
  for (int64_t step = 0; step < maxCandidates; ++step) {
    icaltimetype next = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(next)) {
      result.complete = true;
      break;
    }
    next.zone = dtstart.zone;
    next.is_date = dtstart.is_date;
    const int64_t s = toEpoch(next);
    if (s >= to) {
      result.complete = true;
      break;
    }
    if (s >= from) result.starts.push_back(s);
    if (result.starts.size() >= maxStarts) {
      result.complete = true;
      break;
    }
  }
  icalrecur_iterator_free(it);
  return result;
}

}  // namespace

int64_t toEpoch(icaltimetype t) {
  if (t.zone != nullptr && !t.is_date) return static_cast<int64_t>(icaltime_as_timet_with_zone(t, t.zone));
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  if (!t.is_date) {
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
  }
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

RuleStarts ruleStarts(const icalrecurrencetype& rule, icaltimetype dtstart, int64_t from, int64_t to,
                      int64_t maxCandidates, std::size_t maxStarts) {
  switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
      if (dtstart.is_date) return RuleStarts{{}, false};
      return subDailyStarts(rule, dtstart, from, to, maxCandidates, maxStarts);
    case ICAL_DAILY_RECURRENCE:
    case ICAL_WEEKLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE:
      return libicalStarts(rule, dtstart, from, to, maxCandidates, maxStarts);
    default:
      return RuleStarts{{}, false};
  }
}

}  // namespace platform::calendar
