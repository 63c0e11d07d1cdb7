#include "platform/calendar/recurrence_expansion.h"

#include <strings.h>

#include <algorithm>

#include "platform/calendar/wall_clock.h"

namespace platform::calendar {
namespace {

constexpr int64_t kDay = kSecondsPerDay;
// Years are written with four digits.
constexpr int64_t kLastYear = 9999;
const int64_t kLastDay = dayNumber(kLastYear + 1, 1, 1) - 1;

int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

template <size_t N>
std::vector<int> values(const short (&list)[N]) {
  std::vector<int> out;
  for (size_t i = 0; i < N && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) out.push_back(list[i]);
  return out;
}

// Marks the values of `list` that lie in [1, size) in `fromStart`, and the negative ones (counted
// from the end) in `fromEnd`.
template <size_t N>
void mark(const std::vector<int>& list, bool (&fromStart)[N], bool (&fromEnd)[N]) {
  for (int v : list) {
    if (v > 0 && static_cast<size_t>(v) < N) fromStart[v] = true;
    if (v < 0 && static_cast<size_t>(-v) < N) fromEnd[-v] = true;
  }
}

// The values a time part takes: the rule's within [0, limit], else DTSTART's.
std::vector<int64_t> timeValues(const std::vector<int>& list, int dtstartValue, int limit) {
  if (list.empty()) return {dtstartValue};
  std::vector<int64_t> out;
  for (int v : list) {
    if (v >= 0 && v <= limit) out.push_back(v);
  }
  return out;
}

// Every sum of one value of each list, each scaled, ascending and without repeats.
std::vector<int64_t> sums(const std::vector<std::pair<std::vector<int64_t>, int64_t>>& lists) {
  std::vector<int64_t> out{0};
  for (const auto& [list, scale] : lists) {
    std::vector<int64_t> next;
    for (int64_t a : out)
      for (int64_t b : list) next.push_back(a + b * scale);
    out.swap(next);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool subDaily(Frequency f) { return f == Frequency::secondly || f == Frequency::minutely || f == Frequency::hourly; }

int64_t unitSeconds(Frequency f) { return f == Frequency::hourly ? 3600 : f == Frequency::minutely ? 60 : 1; }

}  // namespace

std::optional<RecurrenceRule> recurrenceRuleOf(const icalrecurrencetype& r) {
  RecurrenceRule rule;
  switch (r.freq) {
    case ICAL_SECONDLY_RECURRENCE: rule.frequency = Frequency::secondly; break;
    case ICAL_MINUTELY_RECURRENCE: rule.frequency = Frequency::minutely; break;
    case ICAL_HOURLY_RECURRENCE: rule.frequency = Frequency::hourly; break;
    case ICAL_DAILY_RECURRENCE: rule.frequency = Frequency::daily; break;
    case ICAL_WEEKLY_RECURRENCE: rule.frequency = Frequency::weekly; break;
    case ICAL_MONTHLY_RECURRENCE: rule.frequency = Frequency::monthly; break;
    case ICAL_YEARLY_RECURRENCE: rule.frequency = Frequency::yearly; break;
    default: return std::nullopt;
  }
  if (r.rscale && strcasecmp(r.rscale, "GREGORIAN") != 0) return std::nullopt;
  rule.interval = std::max<int64_t>(1, r.interval);
  rule.count = std::max(0, r.count);
  rule.bySecond = values(r.by_second);
  rule.byMinute = values(r.by_minute);
  rule.byHour = values(r.by_hour);
  rule.byMonthDay = values(r.by_month_day);
  rule.byYearDay = values(r.by_year_day);
  rule.byWeekNo = values(r.by_week_no);
  rule.bySetPos = values(r.by_set_pos);
  for (int v : values(r.by_month)) {
    // The Gregorian calendar has no leap months: such a month never matches.
    rule.byMonth.push_back(icalrecurrencetype_month_is_leap(static_cast<short>(v))
                               ? 0
                               : icalrecurrencetype_month_month(static_cast<short>(v)));
  }
  for (int v : values(r.by_day)) {
    const int day = icalrecurrencetype_day_day_of_week(static_cast<short>(v));
    if (day == ICAL_NO_WEEKDAY) continue;
    rule.byDay.push_back({(day + 5) % 7, icalrecurrencetype_day_position(static_cast<short>(v))});
  }
  if (r.week_start != ICAL_NO_WEEKDAY) rule.weekStart = (static_cast<int>(r.week_start) + 5) % 7;
  return rule;
}

RuleIterator::RuleIterator(const RecurrenceRule& rule, int64_t dtstartWall, bool dates, int64_t& steps)
    : rule_(rule), dtstart_(dtstartWall), dates_(dates), steps_(steps) {
  RecurrenceRule& r = rule_;
  r.interval = std::max<int64_t>(1, r.interval);
  remaining_ = r.count > 0 ? r.count - 1 : -1;
  low_ = dtstart_;
  dtDay_ = floorDiv(dtstart_, kDay);
  const int64_t timeOfDay = dtstart_ - dtDay_ * kDay;
  dtHour_ = static_cast<int>(timeOfDay / 3600);
  dtMinute_ = static_cast<int>(timeOfDay / 60 % 60);
  dtSecond_ = static_cast<int>(timeOfDay % 60);
  const CivilDate dt = civilDate(dtDay_);
  const int dtWeekday = weekdayOf(dtDay_);
  onePerPeriod_ = r.frequency <= Frequency::weekly && r.bySecond.empty() && r.byMinute.empty() && r.byHour.empty() &&
                  r.byMonthDay.empty() && r.byYearDay.empty() && r.byWeekNo.empty() && r.byMonth.empty() &&
                  r.byDay.empty() && r.bySetPos.empty();

  // What the rule leaves open comes from DTSTART: the day of the month (and the month) of a
  // yearly rule, the day of the month of a monthly one, the weekday of a weekly one or of a
  // yearly one that names only weeks.
  const bool dayParts = !r.byWeekNo.empty() || !r.byYearDay.empty() || !r.byMonthDay.empty() || !r.byDay.empty();
  if (r.frequency == Frequency::yearly && !dayParts) {
    r.byMonthDay = {dt.day};
    if (r.byMonth.empty()) r.byMonth = {dt.month};
  } else if (r.frequency == Frequency::yearly && r.byYearDay.empty() && r.byMonthDay.empty() && r.byDay.empty()) {
    r.byDay = {{dtWeekday, 0}};
  } else if (r.frequency == Frequency::monthly && !dayParts) {
    r.byMonthDay = {dt.day};
  } else if (r.frequency == Frequency::weekly && !dayParts) {
    r.byDay = {{dtWeekday, 0}};
  }

  for (int v : r.byMonth) {
    if (v >= 1 && v <= 12) months_[v] = true;
  }
  mark(r.byMonthDay, monthDays_, monthDaysFromEnd_);
  mark(r.byYearDay, yearDays_, yearDaysFromEnd_);
  mark(r.byWeekNo, weekNumbers_, weekNumbersFromEnd_);
  // Ordinals count within the month or year of a monthly or yearly rule; elsewhere the weekday
  // alone counts.
  const bool ordinals = r.frequency == Frequency::monthly || r.frequency == Frequency::yearly;
  ordinalsInMonth_ = r.frequency == Frequency::monthly || !r.byMonth.empty();
  for (const WeekdayOrdinal& d : r.byDay) {
    if (d.ordinal == 0 || !ordinals) {
      weekdays_[d.weekday] = true;
    } else if (d.ordinal > 0 && d.ordinal < 54) {
      nthWeekdays_[d.weekday][d.ordinal] = anyOrdinal_ = true;
    } else if (d.ordinal < 0 && d.ordinal > -54) {
      nthWeekdaysFromEnd_[d.weekday][-d.ordinal] = anyOrdinal_ = true;
    }
  }
  for (int v : r.byHour) {
    if (v >= 0 && v < 24) hours_[v] = true;
  }
  for (int v : r.byMinute) {
    if (v >= 0 && v < 60) minutes_[v] = true;
  }
  for (int v : r.bySecond) {
    if (v >= 0 && v <= 60) seconds_[v] = true;
  }

  const auto hours = timeValues(r.byHour, dtHour_, 23), minutes = timeValues(r.byMinute, dtMinute_, 59),
             seconds = timeValues(r.bySecond, dtSecond_, 60);
  timesOfDay_ = dates_ ? std::vector<int64_t>{0} : sums({{hours, 3600}, {minutes, 60}, {seconds, 1}});
  timesOfHour_ = sums({{minutes, 60}, {seconds, 1}});
  timesOfMinute_ = sums({{seconds, 1}});
  steps_ += static_cast<int64_t>(timesOfDay_.size() + timesOfHour_.size());  // up to 24 x 60 x 61 times

  switch (r.frequency) {
    case Frequency::secondly:
    case Frequency::minutely:
    case Frequency::hourly: firstPeriod_ = dtstart_ - (dtstart_ - dtDay_ * kDay) % unitSeconds(r.frequency); break;
    case Frequency::daily: firstPeriod_ = dtDay_; break;
    case Frequency::weekly: firstPeriod_ = dtDay_ - (dtWeekday - r.weekStart + 7) % 7; break;
    case Frequency::monthly: firstPeriod_ = dt.year * 12 + dt.month - 1; break;
    case Frequency::yearly: firstPeriod_ = dt.year; break;
  }
}

void RuleIterator::skipTo(int64_t wall) {
  const RecurrenceRule& r = rule_;
  const bool counted = remaining_ >= 0;
  if (counted && !onePerPeriod_) return;
  const int64_t day = floorDiv(wall, kDay);
  int64_t period = 0;
  switch (r.frequency) {
    case Frequency::secondly:
    case Frequency::minutely:
    case Frequency::hourly: period = floorDiv(wall - firstPeriod_, unitSeconds(r.frequency) * r.interval); break;
    case Frequency::daily: period = floorDiv(day - firstPeriod_, r.interval); break;
    case Frequency::weekly: period = floorDiv(day - firstPeriod_, 7 * r.interval); break;
    case Frequency::monthly: {
      const CivilDate date = civilDate(day);
      period = floorDiv(date.year * 12 + date.month - 1 - firstPeriod_, r.interval);
      break;
    }
    case Frequency::yearly: period = floorDiv(civilDate(day).year - firstPeriod_, r.interval); break;
  }
  if (counted) {
    // Each period after the first holds one start; the first holds DTSTART.
    const int64_t skipped = period - std::max<int64_t>(period_, 1);
    if (skipped > 0) remaining_ = std::max<int64_t>(0, remaining_ - skipped);
  } else {
    low_ = std::max(low_, wall - 1);
  }
  if (period > period_) {
    period_ = period;
    cursor_ = setSize_ = 0;
  }
  seekPastLow();
}

RuleIterator::Next RuleIterator::next() {
  if (dates_ && subDaily(rule_.frequency)) return {Status::end};
  for (;;) {
    while (cursor_ < setSize_) {
      if (++steps_ > kMaxRuleSteps) return {Status::outOfSteps};
      const std::size_t flat = rule_.bySetPos.empty() ? cursor_ : chosen_[cursor_];
      ++cursor_;
      const int64_t wall = startAt(flat);
      if (wall <= low_) continue;
      if (remaining_ == 0) return {Status::end};
      if (remaining_ > 0) --remaining_;
      return {Status::start, wall};
    }
    if (remaining_ == 0) return {Status::end};
    if (steps_ > kMaxRuleSteps) return {Status::outOfSteps};
    if (!buildPeriod()) return {Status::end};
  }
}

int64_t RuleIterator::startAt(std::size_t flat) const {
  const std::size_t perDay = times_->size();
  return days_[flat / perDay] * kDay + timeBase_ + (*times_)[flat % perDay];
}

void RuleIterator::seekPastLow() {
  if (cursor_ >= setSize_) return;
  auto after = [&](std::size_t at) { return startAt(rule_.bySetPos.empty() ? at : chosen_[at]) > low_; };
  // Starts ascend through the set, so the first one past `low_` is found by halving.
  std::size_t lo = cursor_, hi = setSize_;
  while (lo < hi) {
    const std::size_t middle = lo + (hi - lo) / 2;
    ++steps_;
    if (after(middle)) {
      hi = middle;
    } else {
      lo = middle + 1;
    }
  }
  cursor_ = lo;
}

bool RuleIterator::weekNumberPasses(int64_t day) const {
  const int weekStart = rule_.weekStart;
  auto firstWeek = [&](int64_t year) {
    // Week 1 is the first with at least four days in the year: the one holding January 4.
    const int64_t january4 = dayNumber(year, 1, 4);
    return january4 - (weekdayOf(january4) - weekStart + 7) % 7;
  };
  const int64_t weekFirst = day - (weekdayOf(day) - weekStart + 7) % 7;
  const int64_t weekYear = civilDate(weekFirst + 3).year;
  const int64_t first = firstWeek(weekYear);
  const int64_t number = (weekFirst - first) / 7 + 1;
  const int64_t weeks = (firstWeek(weekYear + 1) - first) / 7;
  return weekNumbers_[number] || weekNumbersFromEnd_[weeks + 1 - number];
}

bool RuleIterator::dayPasses(int64_t day) const {
  if (day == lastDay_) return lastDayPasses_;
  lastDay_ = day;
  lastDayPasses_ = dayMatches(day);
  return lastDayPasses_;
}

bool RuleIterator::dayMatches(int64_t day) const {
  const RecurrenceRule& r = rule_;
  const CivilDate date = civilDate(day);
  if (!r.byMonth.empty() && !months_[date.month]) return false;
  const int monthLength = daysInMonth(date.year, date.month);
  if (!r.byMonthDay.empty() && !monthDays_[date.day] && !monthDaysFromEnd_[monthLength + 1 - date.day]) return false;
  const int yearDay = static_cast<int>(day - dayNumber(date.year, 1, 1)) + 1;
  const int yearLength = isLeapYear(date.year) ? 366 : 365;
  if (!r.byYearDay.empty() && !yearDays_[yearDay] && !yearDaysFromEnd_[yearLength + 1 - yearDay]) return false;
  if (!r.byWeekNo.empty() && !weekNumberPasses(day)) return false;
  if (!r.byDay.empty()) {
    const int weekday = weekdayOf(day);
    if (weekdays_[weekday]) return true;
    if (!anyOrdinal_) return false;
    const int position = ordinalsInMonth_ ? date.day : yearDay;
    const int length = ordinalsInMonth_ ? monthLength : yearLength;
    return nthWeekdays_[weekday][(position - 1) / 7 + 1] || nthWeekdaysFromEnd_[weekday][(length - position) / 7 + 1];
  }
  return true;
}

bool RuleIterator::buildPeriod() {
  const RecurrenceRule& r = rule_;
  ++steps_;
  days_.clear();
  chosen_.clear();
  cursor_ = setSize_ = 0;
  times_ = &timesOfDay_;
  timeBase_ = 0;
  const int64_t k = period_;
  period_ = k + 1;
  // Passes over whole days, hours or minutes that cannot hold a start at once.
  auto resumeAt = [&](int64_t first, int64_t step, int64_t target) {
    period_ = std::max(k + 1, ceilDiv(target - first, step));
  };
  auto addDays = [&](int64_t first, int64_t length) {
    steps_ += length;
    for (int64_t day = first; day < first + length; ++day) {
      if (dayPasses(day)) days_.push_back(day);
    }
  };
  switch (r.frequency) {
    case Frequency::secondly:
    case Frequency::minutely:
    case Frequency::hourly: {
      const int64_t step = unitSeconds(r.frequency) * r.interval;
      const int64_t wall = firstPeriod_ + k * step;
      const int64_t day = floorDiv(wall, kDay);
      if (day > kLastDay || wall > horizon_) return false;
      const int64_t timeOfDay = wall - day * kDay;
      const int64_t hour = timeOfDay / 3600, minute = timeOfDay / 60 % 60, second = timeOfDay % 60;
      if (!dayPasses(day)) {
        resumeAt(firstPeriod_, step, (day + 1) * kDay);
        return true;
      }
      if (!r.byHour.empty() && !hours_[hour]) {
        resumeAt(firstPeriod_, step, day * kDay + (hour + 1) * 3600);
        return true;
      }
      if (r.frequency == Frequency::hourly) {
        times_ = &timesOfHour_;
        timeBase_ = hour * 3600;
      } else if (!r.byMinute.empty() && !minutes_[minute]) {
        resumeAt(firstPeriod_, step, day * kDay + hour * 3600 + (minute + 1) * 60);
        return true;
      } else if (r.frequency == Frequency::minutely) {
        times_ = &timesOfMinute_;
        timeBase_ = hour * 3600 + minute * 60;
      } else if (!r.bySecond.empty() && !seconds_[second]) {
        return true;
      } else {
        times_ = &single_;
        timeBase_ = timeOfDay;
      }
      days_.push_back(day);
      break;
    }
    case Frequency::daily: {
      const int64_t day = firstPeriod_ + k * r.interval;
      if (day > kLastDay || day * kDay > horizon_) return false;
      const CivilDate date = civilDate(day);
      if (!r.byMonth.empty() && !months_[date.month]) {
        const int64_t nextMonth =
            date.month == 12 ? dayNumber(date.year + 1, 1, 1) : dayNumber(date.year, date.month + 1, 1);
        resumeAt(firstPeriod_, r.interval, nextMonth);
        return true;
      }
      if (dayPasses(day)) days_.push_back(day);
      break;
    }
    case Frequency::weekly: {
      const int64_t first = firstPeriod_ + k * 7 * r.interval;
      if (first > kLastDay || first * kDay > horizon_) return false;
      addDays(first, 7);
      break;
    }
    case Frequency::monthly: {
      const int64_t index = firstPeriod_ + k * r.interval;
      const int64_t year = floorDiv(index, 12);
      const int month = static_cast<int>(index - year * 12) + 1;
      if (year > kLastYear || dayNumber(year, month, 1) * kDay > horizon_) return false;
      if (!r.byMonth.empty() && !months_[month]) return true;
      addDays(dayNumber(year, month, 1), daysInMonth(year, month));
      break;
    }
    case Frequency::yearly: {
      const int64_t year = firstPeriod_ + k * r.interval;
      if (year > kLastYear || dayNumber(year, 1, 1) * kDay > horizon_) return false;
      for (int month = 1; month <= 12; ++month) {
        if (r.byMonth.empty() || months_[month]) addDays(dayNumber(year, month, 1), daysInMonth(year, month));
      }
      break;
    }
  }
  setSize_ = days_.size() * times_->size();
  if (!r.bySetPos.empty()) {
    // Positions in the whole set of the period, counted from its start or (negative) its end.
    const auto n = static_cast<int64_t>(setSize_);
    steps_ += static_cast<int64_t>(r.bySetPos.size());
    for (int p : r.bySetPos) {
      const int64_t index = p > 0 ? p - 1 : n + p;
      if (p != 0 && index >= 0 && index < n) chosen_.push_back(static_cast<std::size_t>(index));
    }
    std::sort(chosen_.begin(), chosen_.end());
    chosen_.erase(std::unique(chosen_.begin(), chosen_.end()), chosen_.end());
    setSize_ = chosen_.size();
  }
  seekPastLow();
  return true;
}

}  // namespace platform::calendar
