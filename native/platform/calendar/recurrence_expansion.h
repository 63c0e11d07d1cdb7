#pragma once

// Recurrence rules followed period by period in wall-clock time: each period of the rule's
// frequency is expanded into its set of dates and times by the BYxxx parts (or limited by them),
// BYSETPOS picks from the set, and the sets follow one another every INTERVAL periods (internal
// to the calendar store).

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace platform::calendar {

enum class Frequency { secondly, minutely, hourly, daily, weekly, monthly, yearly };

struct WeekdayOrdinal {
  int weekday = 0;  // Monday 0 .. Sunday 6
  int ordinal = 0;  // 0: every such day; n: the nth of the month or year; -n: the nth from its end
};

struct RecurrenceRule {
  Frequency frequency = Frequency::daily;
  int64_t interval = 1;
  int64_t count = 0;  // 0: not counted
  std::vector<int> bySecond, byMinute, byHour, byMonthDay, byYearDay, byWeekNo, byMonth, bySetPos;
  std::vector<WeekdayOrdinal> byDay;
  int weekStart = 0;  // Monday 0
};

// The rule of a parsed RRULE; nullopt when it has no frequency or counts in a calendar other
// than the Gregorian one. UNTIL is left to the caller.
std::optional<RecurrenceRule> recurrenceRuleOf(const icalrecurrencetype& rule);

// Work a rule may take for one event, in steps of any kind: a period looked at, a day of a
// period looked at, a start handed out. Far more than any sane rule needs near the present.
inline constexpr int64_t kMaxRuleSteps = 1000000;

// The starts a rule generates after DTSTART (DTSTART itself is the first instance and first of
// COUNT whether or not the rule yields it), in the order the rule generates them: ascending
// wall-clock time.
class RuleIterator {
 public:
  enum class Status { start, end, outOfSteps };
  struct Next {
    Status status;
    int64_t wall = 0;  // wall-clock seconds of a start
  };

  // `dates`: DTSTART is a date, and so is every start; sub-daily frequencies make no dates.
  // `steps` is the budget the rule draws on, shared by the rules of one event.
  RuleIterator(const RecurrenceRule& rule, int64_t dtstartWall, bool dates, int64_t& steps);

  // Skips what comes before `wall` when nothing before it matters: always without COUNT, and
  // with COUNT only when every period holds exactly one start (no BYxxx parts, a period of at
  // most a week), so the starts skipped are known by their number.
  void skipTo(int64_t wall);
  // Ends the rule before the first period that starts after `wall`.
  void stopAfter(int64_t wall) { horizon_ = wall; }
  Next next();

 private:
  // Fills the set of period `period_`; false when no period can follow.
  bool buildPeriod();
  bool dayPasses(int64_t day) const;  // remembers the last day asked about
  bool dayMatches(int64_t day) const;
  bool weekNumberPasses(int64_t day) const;
  int64_t startAt(std::size_t flat) const;
  void seekPastLow();

  RecurrenceRule rule_;
  int64_t dtstart_;
  bool dates_;
  int64_t& steps_;
  int64_t remaining_;  // starts still allowed after DTSTART; negative without COUNT
  int64_t low_;        // starts at or before this are not handed out
  int64_t horizon_ = std::numeric_limits<int64_t>::max();
  int dtHour_, dtMinute_, dtSecond_;
  int64_t dtDay_;
  int64_t firstPeriod_;        // the period holding DTSTART: seconds, day, month index or year
  bool onePerPeriod_ = false;  // every period holds exactly one start

  // What the BYxxx parts allow, as look-up tables.
  bool months_[13] = {};
  bool monthDays_[32] = {}, monthDaysFromEnd_[32] = {};
  bool yearDays_[367] = {}, yearDaysFromEnd_[367] = {};
  bool weekNumbers_[54] = {}, weekNumbersFromEnd_[54] = {};
  bool weekdays_[7] = {};                                          // every such day
  bool nthWeekdays_[7][54] = {}, nthWeekdaysFromEnd_[7][54] = {};  // by ordinal
  bool hours_[24] = {}, minutes_[60] = {}, seconds_[61] = {};
  bool anyOrdinal_ = false;
  bool ordinalsInMonth_ = false;                      // else in the year
  std::vector<int64_t> timesOfDay_;                   // seconds of the day a day-or-longer period's dates take
  std::vector<int64_t> timesOfHour_, timesOfMinute_;  // what HOURLY and MINUTELY periods expand into

  // The current period's set: `days_` × (`timeBase_` + each of `*times_`), in ascending order.
  int64_t period_ = 0;
  std::vector<int64_t> days_;
  const std::vector<int64_t>* times_ = nullptr;
  int64_t timeBase_ = 0;
  std::vector<std::size_t> chosen_;  // by BYSETPOS, flat indices into the set
  std::size_t cursor_ = 0, setSize_ = 0;
  std::vector<int64_t> single_{0};
  mutable int64_t lastDay_ = std::numeric_limits<int64_t>::min();
  mutable bool lastDayPasses_ = false;
};

}  // namespace platform::calendar
