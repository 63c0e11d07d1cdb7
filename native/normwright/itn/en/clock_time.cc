#include "normwright/itn/en/clock_time.h"

#include <array>
#include <utility>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::time {
namespace {

// Spelled zones (five characters) only count on texts longer than four characters.
constexpr std::array<std::string_view, 10> kZones = {"g m t", "gmt", "e s t", "est", "p s t",
                                                     "pst",   "c s t", "cst", "m s t", "mst"};

struct LetterPeriod {
  std::string_view suffix;
  bool morning;
};
constexpr std::array<LetterPeriod, 4> kLetterPeriods = {{
    {" a m", true},
    {" am", true},
    {" p m", false},
    {" pm", false},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPhrasePeriods = {{
    {" in the morning", "a.m."},
    {" in the afternoon", "p.m."},
    {" in the evening", "p.m."},
}};

constexpr std::array<std::string_view, 12> kHourWords = {
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"};

constexpr std::array<std::string_view, 4> kMinuteUnits = {" min", " mins", " minute", " minutes"};

std::optional<std::int64_t> hour_word(std::string_view word) {
  for (std::size_t i = 0; i < kHourWords.size(); ++i) {
    if (kHourWords[i] == word) return static_cast<std::int64_t>(i + 1);
  }
  return std::nullopt;
}

// The hour before `hour` on a twelve-hour face: "to one" is the twelfth hour.
std::int64_t hour_before(std::int64_t hour) { return hour == 1 ? 12 : hour - 1; }

struct Suffixes {
  std::string_view rest;  // the lower-case time words before period and zone
  std::string period;
  std::string zone;
  bool any() const { return !period.empty() || !zone.empty(); }
};

// Takes the zone and then the period off the end of the lower-case text; both are written
// from the caller's own characters.
Suffixes take_suffixes(const text::MappedLower& mapped, std::string_view original) {
  Suffixes out;
  std::string_view rest = mapped.lower;
  // The caller's characters of the lower-case bytes [begin, end).
  const auto caller = [&](std::size_t begin, std::size_t end) {
    const std::size_t from = mapped.original_offset(begin);
    return original.substr(from, mapped.original_offset(end) - from);
  };
  for (std::string_view zone : kZones) {
    if (zone.size() == 5 && rest.size() <= 4) continue;
    if (!rest.ends_with(zone)) continue;
    out.zone = text::remove_char(caller(rest.size() - zone.size(), rest.size()), ' ');
    rest = text::trim_white_space(rest.substr(0, rest.size() - zone.size()));
    break;
  }
  for (const LetterPeriod& period : kLetterPeriods) {
    if (!rest.ends_with(period.suffix)) continue;
    bool lower_case = false;
    for (char c : caller(rest.size() - period.suffix.size(), rest.size())) {
      lower_case = lower_case || text::is_ascii_lower(c);
    }
    if (period.morning) {
      out.period = lower_case ? "a.m." : "A.M.";
    } else {
      out.period = lower_case ? "p.m." : "P.M.";
    }
    out.rest = text::trim_white_space(rest.substr(0, rest.size() - period.suffix.size()));
    return out;
  }
  for (const auto& [suffix, written] : kPhrasePeriods) {
    if (!rest.ends_with(suffix)) continue;
    out.period = written;
    out.rest = text::trim_white_space(rest.substr(0, rest.size() - suffix.size()));
    return out;
  }
  out.rest = rest;
  return out;
}

// "ten to three", "twenty minutes to one", and with a period or zone "meet at ten to three pm"
// (the words before the minutes stay as the caller wrote them).
std::optional<std::string> minutes_to(std::string_view t, const Suffixes& suffixes,
                                      std::string_view original) {
  const std::size_t to = t.find(" to ");
  if (to == std::string_view::npos || t.find(" to ", to + 1) != std::string_view::npos) return std::nullopt;
  const auto hour = spoken_i64(t.substr(to + 4));
  if (!in_range(hour, 1, 24)) return std::nullopt;
  std::string_view minutes = t.substr(0, to);
  bool unit_said = false;
  for (std::string_view unit : kMinuteUnits) {
    if (minutes.ends_with(unit)) {
      minutes.remove_suffix(unit.size());
      unit_said = true;
    }
  }
  // "from ten to twenty", "five to ten people": two numbers and "to" are a range; only minutes
  // said as such or a day half or zone make it a time ("twenty minutes to one", "ten to three pm").
  if (!unit_said && !suffixes.any()) return std::nullopt;
  if (const auto read_minutes = spoken_i64(minutes)) {
    if (!in_range(read_minutes, 1, 59)) return std::nullopt;
    return format_time(hour_before(*hour), 60 - *read_minutes, suffixes.period, suffixes.zone);
  }
  const std::vector<std::string_view> words = text::split_white_space(minutes);
  if (!suffixes.any() || words.size() < 2) return std::nullopt;
  const auto last = spoken_i64(words.back());
  if (!in_range(last, 1, 59)) return std::nullopt;
  const std::vector<std::string_view> caller_words = text::split_white_space(original);
  std::string out;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) out.append(caller_words[i]).push_back(' ');
  return out + format_time(hour_before(*hour), 60 - *last, suffixes.period, suffixes.zone);
}

// The minutes after an hour word: "thirty", "oh five", "forty five".
std::optional<std::int64_t> minutes_after_hour(const std::vector<std::string_view>& words) {
  if (words.size() == 2) {
    // A full hour is said with "o'clock": "two zero" is digits, not 2:00.
    const auto minutes = spoken_i64(words[1]);
    if (in_range(minutes, 1, 59)) return minutes;
    return std::nullopt;
  }
  if (words.size() != 3) return std::nullopt;
  if (words[1] == "o" || words[1] == "oh") {
    const auto minutes = spoken_i64(words[2]);
    if (in_range(minutes, 0, 9)) return minutes;
    return std::nullopt;
  }
  const auto tens = cardinal::tens_value(words[1]);
  const auto ones = cardinal::ones_value(words[2]);
  if (tens && *tens <= 50 && ones && *ones >= 1 && *ones <= 9) return *tens + *ones;
  return std::nullopt;
}

}  // namespace

std::string format_time(std::int64_t hour, std::int64_t minute, std::string_view period,
                        std::string_view zone) {
  std::string out = text::concat(two_digits(std::to_string(hour)), ":", two_digits(std::to_string(minute)));
  if (!period.empty()) out.append(" ").append(period);
  if (!zone.empty()) out.append(" ").append(zone);
  return out;
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  const text::MappedLower mapped = text::to_lower_mapped(trimmed);
  const Suffixes suffixes = take_suffixes(mapped, trimmed);
  const std::string_view t = suffixes.rest;
  const auto at = [&](std::int64_t hour, std::int64_t minute) {
    return format_time(hour, minute, suffixes.period, suffixes.zone);
  };

  if (t.size() >= 13 && t.starts_with("quarter past ")) {
    if (const auto hour = spoken_i64(t.substr(13)); in_range(hour, 1, 24)) return at(*hour, 15);
  }
  if (t.size() >= 10 && t.starts_with("half past ")) {
    if (const auto hour = spoken_i64(t.substr(10)); in_range(hour, 1, 24)) return at(*hour, 30);
  }
  for (std::string_view oclock : {" o'clock", " oclock"}) {
    if (!t.ends_with(oclock)) continue;
    if (const auto hour = spoken_i64(t.substr(0, t.size() - oclock.size())); in_range(hour, 1, 24)) {
      return at(*hour, 0);
    }
  }
  if (t.size() > 10 && t.starts_with("quarter to ")) {
    if (const auto hour = spoken_i64(t.substr(11)); in_range(hour, 1, 24)) return at(hour_before(*hour), 45);
  }
  if (auto out = minutes_to(t, suffixes, trimmed)) return out;

  const std::vector<std::string_view> words = text::split_white_space(t);
  if (words.size() == 1) {
    const auto hour = spoken_i64(words[0]);
    if (!suffixes.any() || !in_range(hour, 1, 24)) return std::nullopt;
    return at(*hour, 0);
  }
  if (words.size() < 2) return std::nullopt;
  const auto hour = hour_word(words[0]);
  const auto minutes = minutes_after_hour(words);
  if (!hour || !minutes) return std::nullopt;
  // "ten thirty" is more often a count than a time; "ten oh five" and "ten thirty pm" are times.
  if (*hour >= 10 && !suffixes.any() && *minutes > 9) return std::nullopt;
  return at(*hour, *minutes);
}

}  // namespace normwright::itn::en::time
