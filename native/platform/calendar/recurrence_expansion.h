#pragma once

// Occurrence starts of iCalendar recurrence rules, found within a bounded number of candidates
// (internal to the calendar store).

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace platform::calendar {

// Seconds since the epoch of an iCalendar time: zoned and UTC times through their zone,
// floating times and dates as local wall-clock time.
int64_t toEpoch(icaltimetype t);

struct RuleStarts {
  std::vector<int64_t> starts;  // ascending
  // False when the rule could not be followed past `to` (or to its `maxStarts`-th start) within
  // the candidate bound, or is not a rule at all: the starts found are then not the answer.
  bool complete = true;
};

// Candidates a rule may take to get past the window; far more than any sane rule needs.
inline constexpr int64_t kMaxRuleCandidates = 1000000;

// Starts in [from, to) of the occurrences that `rule` generates from `dtstart`; only the first
// `maxStarts` of them when there are more.
RuleStarts ruleStarts(const icalrecurrencetype& rule, icaltimetype dtstart, int64_t from, int64_t to,
                      int64_t maxCandidates = kMaxRuleCandidates,
                      std::size_t maxStarts = std::numeric_limits<std::size_t>::max());

}  // namespace platform::calendar
