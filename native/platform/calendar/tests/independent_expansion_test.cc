// Generated calendars read by the store and, apart from it, by independent_occurrences.py
// (dateutil's rrule with the rest of iCalendar's reading written out): every frequency with
// the BYxxx parts it allows, INTERVAL, COUNT, UNTIL, ordinals, negative days, BYSETPOS,
// BYWEEKNO, EXDATE, RDATE, changed instances in the same or another file, cancelled and all-day
// events, floating, UTC and zoned times (zone database names, Windows names, zones the file
// defines), around the 2026 clock changes, read in four local time zones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include "platform/calendar/tests/store_test_support.h"
#include "platform/calendar/vdir_calendar_store.h"
#include "platform/testing/program_runner.h"
#include "platform/testing/temp_dir.h"

namespace platform::calendar {
namespace {
namespace independent_expansion_test {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::sys_seconds;

constexpr int64_t kMinute = 60, kHour = 3600, kDay = 86400;

// Wall-clock seconds of a date and time (as if UTC).
int64_t wall(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm f{};
  f.tm_year = year - 1900;
  f.tm_mon = month - 1;
  f.tm_mday = day;
  f.tm_hour = hour;
  f.tm_min = minute;
  f.tm_sec = second;
  return static_cast<int64_t>(timegm(&f));
}

std::tm fields(int64_t seconds) {
  const std::time_t t = seconds;
  std::tm f{};
  gmtime_r(&t, &f);
  return f;
}

std::string stamp(int64_t seconds, bool date) {
  const std::tm f = fields(seconds);
  char text[32];
  std::strftime(text, sizeof text, date ? "%Y%m%d" : "%Y%m%dT%H%M%S", &f);
  return text;
}

struct Zone {
  std::string name;     // in the zone database
  std::string windows;  // as Exchange writes it
  std::string rules;    // the observances of a VTIMEZONE for 2026
  int64_t offset;       // its standard offset from UTC
};

const std::vector<Zone>& zones() {
  static const std::vector<Zone> all = {
      {"Europe/Berlin", "W. Europe Standard Time",
       "BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nTZOFFSETFROM:+0200\r\n"
       "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\n"
       "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n",
       3600},
      {"America/New_York", "Eastern Standard Time",
       "BEGIN:STANDARD\r\nDTSTART:16011104T020000\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nTZOFFSETFROM:-0400\r\n"
       "TZOFFSETTO:-0500\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010311T020000\r\n"
       "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\n",
       -18000},
      {"Australia/Sydney", "AUS Eastern Standard Time",
       "BEGIN:STANDARD\r\nDTSTART:16010401T030000\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=4\r\nTZOFFSETFROM:+1100\r\n"
       "TZOFFSETTO:+1000\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16011007T020000\r\n"
       "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=10\r\nTZOFFSETFROM:+1000\r\nTZOFFSETTO:+1100\r\nEND:DAYLIGHT\r\n",
       36000},
      {"America/Los_Angeles", "Pacific Standard Time",
       "BEGIN:STANDARD\r\nDTSTART:16011104T020000\r\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nTZOFFSETFROM:-0700\r\n"
       "TZOFFSETTO:-0800\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010311T020000\r\n"
       "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nTZOFFSETFROM:-0800\r\nTZOFFSETTO:-0700\r\nEND:DAYLIGHT\r\n",
       -28800},
      {"Asia/Kolkata", "India Standard Time",
       "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\n",
       19800},
  };
  return all;
}

// A clock change of 2026: the zone, its local date, and the moment it happens.
struct Change {
  std::size_t zone;
  int year, month, day;
  int64_t moment;
};

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {1, 2026, 3, 8, wall(2026, 3, 8, 7)},   {1, 2026, 11, 1, wall(2026, 11, 1, 6)},
      {0, 2026, 3, 29, wall(2026, 3, 29, 1)}, {0, 2026, 10, 25, wall(2026, 10, 25, 1)},
      {2, 2026, 4, 5, wall(2026, 4, 4, 16)},  {2, 2026, 10, 4, wall(2026, 10, 3, 16)},
  };
  return all;
}

// The look-ahead windows of the events command around a change: an hour back, 48 ahead.
std::vector<std::pair<int64_t, int64_t>> windowsAround(const Change& c) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (int64_t now : {c.moment - 40 * kHour, c.moment - 3 * kHour, c.moment + 20 * kHour}) {
    out.emplace_back(now - kHour, now + 48 * kHour);
  }
  return out;
}

const std::vector<std::string> kLocalZones = {"UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney"};

// A date or date-time as a property holds it.
struct When {
  enum class Kind { utc, zoned, floating, date } kind = Kind::utc;
  std::size_t zone = 0;
  std::string tzid;  // as written
  int64_t wall = 0;

  When at(int64_t otherWall) const {
    When w = *this;
    w.wall = otherWall;
    return w;
  }
  // "NAME;TZID=...:value"
  std::string property(const std::string& name, const std::string& extra = "") const {
    std::string line = name + extra;
    if (kind == Kind::zoned) line += ";TZID=" + tzid;
    if (kind == Kind::date) line += ";VALUE=DATE";
    return line + ":" + value();
  }
  std::string value() const { return stamp(wall, kind == Kind::date) + (kind == Kind::utc ? "Z" : ""); }
  json toJson() const {
    static const char* kinds[] = {"utc", "zoned", "floating", "date"};
    json j{{"kind", kinds[static_cast<int>(kind)]}, {"wall", wall}};
    if (kind == Kind::zoned) j["zone"] = zones()[zone].name;
    return j;
  }
};

struct Override {
  When rid, start;
  int64_t seconds = 0;
  std::string title;
  bool cancelled = false;
  bool otherFile = false;
};

struct Event {
  std::string uid, title;
  bool cancelled = false;
  When start;
  std::string lengthLine;  // DURATION or DTEND, or nothing
  json length;
  std::string rule;  // the RRULE value, empty for none
  json ruleJson;
  std::vector<When> exdates;
  std::vector<std::pair<When, std::optional<int64_t>>> rdates;  // with a period's length
  std::vector<Override> overrides;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  template <typename T>
  const T& oneOf(const std::vector<T>& list) {
    return list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
  }

  // Distinct values of [from, to], at least one.
  std::vector<int> some(int from, int to, int most) {
    std::set<int> chosen;
    for (int n = 1 + pick(most); static_cast<int>(chosen.size()) < n;) chosen.insert(from + pick(to - from + 1));
    return {chosen.begin(), chosen.end()};
  }

  Event event(const Change& change, const std::string& uid, std::vector<std::string>& definedZones) {
    Event e;
    e.uid = uid;
    e.title = uid;
    e.cancelled = chance(8);
    const int kind = pick(100);
    const std::size_t zone =
        chance(60) ? change.zone : static_cast<std::size_t>(pick(static_cast<int>(zones().size())));
    if (kind < 12) {
      e.start.kind = When::Kind::date;
    } else if (kind < 27) {
      e.start.kind = When::Kind::utc;
    } else if (kind < 42) {
      e.start.kind = When::Kind::floating;
    } else {
      e.start.kind = When::Kind::zoned;
      e.start.zone = zone;
      const int naming = pick(4);
      const Zone& z = zones()[zone];
      e.start.tzid = naming == 0 ? z.name : naming == 1 ? z.windows : "Custom " + z.windows;
      // Zone database and Windows names with and without a definition, and names only the
      // file defines.
      if (naming <= 1 ? chance(50) : true) definedZones.push_back(e.start.tzid + "\n" + z.rules);
    }
    const bool dates = e.start.kind == When::Kind::date;
    const std::vector<std::string> frequencies = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY",
                                                  "WEEKLY",   "MONTHLY",  "YEARLY"};
    const bool single = chance(12);
    const std::string freq = dates ? frequencies[static_cast<std::size_t>(3 + pick(4))] : oneOf(frequencies);
    // Times of day on both sides of and inside the skipped or repeated hour, and ordinary ones.
    const std::vector<int64_t> times = {30 * kMinute,
                                        kHour,
                                        90 * kMinute,
                                        2 * kHour,
                                        150 * kMinute,
                                        3 * kHour - 1,
                                        3 * kHour,
                                        210 * kMinute,
                                        9 * kHour,
                                        12 * kHour + 15 * kMinute + 30,
                                        23 * kHour + 30 * kMinute};
    const int64_t changeDay = wall(change.year, change.month, change.day);
    int64_t daysBack = 0;
    if (freq == "SECONDLY" || freq == "MINUTELY") {
      daysBack = pick(3);
    } else if (freq == "HOURLY") {
      daysBack = pick(6);
    } else if (freq == "DAILY") {
      daysBack = oneOf(std::vector<int64_t>{0, 1, 2, 7, 30, 200});
    } else if (freq == "WEEKLY") {
      daysBack = oneOf(std::vector<int64_t>{0, 3, 14, 100, 700});
    } else if (freq == "MONTHLY") {
      daysBack = oneOf(std::vector<int64_t>{0, 20, 150, 900});
    } else {
      daysBack = oneOf(std::vector<int64_t>{0, 360, 1100, 3650});
    }
    if (single) daysBack = pick(4);
    e.start.wall = changeDay - daysBack * kDay + (dates ? 0 : chance(80) ? oneOf(times) : pick(static_cast<int>(kDay)));

    // The rule may move DTSTART next to the change.
    if (!single) rule(e, freq, change, dates);
    // Length: nominal days, exact time, or an end.
    if (dates) {
      const int days = pick(3);
      if (days == 0) {
        e.length = {{"days", 1}, {"seconds", 0}};
      } else if (chance(50)) {
        e.lengthLine = "DURATION:P" + std::to_string(days) + "D";
        e.length = {{"days", days}, {"seconds", 0}};
      } else {
        e.lengthLine = e.start.at(e.start.wall + days * kDay).property("DTEND");
        e.length = {{"end", e.start.at(e.start.wall + days * kDay).toJson()}};
      }
    } else {
      const int choice = pick(9);
      const std::vector<std::tuple<std::string, int, int>> durations = {
          {"PT30M", 0, 1800},  {"PT1H30M", 0, 5400}, {"PT45S", 0, 45}, {"P1D", 1, 0},
          {"P1DT1H", 1, 3600}, {"PT24H", 0, 86400},  {"P1W", 7, 0},    {"PT0S", 0, 0}};
      if (choice < 8) {
        const auto& [text, days, seconds] = durations[static_cast<std::size_t>(choice)];
        e.lengthLine = "DURATION:" + text;
        e.length = {{"days", days}, {"seconds", seconds}};
      } else {
        const When end = e.start.at(e.start.wall + oneOf(std::vector<int64_t>{30 * kMinute, 2 * kHour, kDay}));
        e.lengthLine = end.property("DTEND");
        e.length = {{"end", end.toJson()}};
      }
    }
    if (single) return e;

    // Starts that the rule likely yields: DTSTART and whole steps of a plain rule after it.
    const int64_t unit = freq == "SECONDLY"   ? 1
                         : freq == "MINUTELY" ? kMinute
                         : freq == "HOURLY"   ? kHour
                         : freq == "DAILY"    ? kDay
                         : freq == "WEEKLY"   ? 7 * kDay
                                              : 0;
    std::set<int64_t> used;
    auto likely = [&]() {
      for (;;) {
        const int64_t step = unit ? unit * e.ruleJson["interval"].get<int64_t>() : kDay;
        const int64_t candidate = e.start.wall + step * pick(unit == 1 ? 4000 : unit == kMinute ? 500 : 40);
        if (used.insert(candidate).second) return candidate;
      }
    };
    for (int n = pick(3); n > 0; --n) e.exdates.push_back(e.start.at(likely()));
    for (int n = pick(3); n > 0; --n) {
      const int64_t at = change.moment + (pick(100) - 40) * kHour + (dates ? 0 : pick(60) * kMinute);
      When rdate = e.start.at(dates ? at / kDay * kDay : at);
      const bool period = !dates && rdate.kind != When::Kind::floating && chance(30);
      e.rdates.emplace_back(rdate, period ? std::optional<int64_t>(7200) : std::nullopt);
    }
    for (int n = pick(3); n > 0; --n) {
      Override o;
      o.rid = e.start.at(likely());
      o.start = o.rid.at(o.rid.wall + (dates ? pick(3) * kDay
                                             : oneOf(std::vector<int64_t>{0, 30 * kMinute, -kHour, 3 * kHour, kDay})));
      o.seconds = dates ? kDay : 60 * pick(120);
      o.title = e.uid + " changed " + std::to_string(n);
      o.cancelled = chance(20);
      o.otherFile = chance(40);
      e.overrides.push_back(o);
    }
    return e;
  }

 private:
  void rule(Event& e, const std::string& freq, const Change& change, bool dates) {
    json r{{"freq", freq}, {"count", 0}, {"wkst", 0}};
    std::string text = "FREQ=" + freq;
    const std::vector<std::string> dayNames = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    auto list = [&](const std::string& name, const std::vector<int>& values) {
      std::string key = name;
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (r.contains(key)) return;  // each part once
      r[key] = values;
      text += ";" + name + "=";
      for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    };
    auto byDay = [&](bool ordinals, int most) {
      if (r.contains("byday")) return;
      std::vector<std::pair<int, int>> days;
      std::string value;
      for (int d : some(0, 6, most)) {
        const int n = ordinals && chance(60) ? oneOf(std::vector<int>{1, 2, 3, 4, -1, -2}) : 0;
        days.emplace_back(d, n);
        value += (value.empty() ? "" : ",") + (n ? std::to_string(n) : "") + dayNames[static_cast<std::size_t>(d)];
      }
      r["byday"] = days;
      text += ";BYDAY=" + value;
    };
    // Intervals and lengths that keep the candidates up to the windows in the thousands.
    int interval = 1;
    if (freq == "SECONDLY") {
      interval = oneOf(std::vector<int>{1, 3, 10, 45, 600, 1800});
    } else if (freq == "MINUTELY") {
      interval = oneOf(std::vector<int>{1, 5, 15, 90});
    } else if (freq == "HOURLY") {
      interval = oneOf(std::vector<int>{1, 2, 3, 5, 7, 24});
    } else if (freq == "DAILY") {
      interval = oneOf(std::vector<int>{1, 1, 2, 3, 10});
    } else if (freq == "WEEKLY" || freq == "YEARLY") {
      interval = oneOf(std::vector<int>{1, 1, 2, 3});
    } else {
      interval = oneOf(std::vector<int>{1, 1, 2, 3, 6});
    }
    r["interval"] = interval;
    if (interval > 1 || chance(30)) text += ";INTERVAL=" + std::to_string(interval);
    const bool dense = (freq == "SECONDLY" && interval < 600) || (freq == "MINUTELY" && interval < 15);
    const bool subDaily = freq == "SECONDLY" || freq == "MINUTELY" || freq == "HOURLY";
    if (dense) {
      // Near the change, a few hours of it at most.
      e.start.wall = wall(change.year, change.month, change.day) - pick(2) * kDay +
                     oneOf(std::vector<int64_t>{0, kHour, 90 * kMinute, 2 * kHour - 300});
    }
    const int limiting = pick(100);
    if ((dense && limiting < 60) || (!dense && limiting < 20)) {
      const int count = dense ? 5 + pick(freq == "SECONDLY" ? 300 : 200) : 1 + pick(40);
      r["count"] = count;
      text += ";COUNT=" + std::to_string(count);
    } else if (dense || limiting < 40) {
      // UNTIL in UTC for zoned and UTC starts, floating for floating ones, a date for dates.
      const int64_t span = dense ? (freq == "SECONDLY" ? interval * 300 : interval * 60 * 200) : pick(30) * kDay;
      When until = e.start;
      until.wall = e.start.wall + (dense ? span : span + pick(48) * kHour);
      if (until.kind == When::Kind::zoned) {
        until.kind = When::Kind::utc;
        until.wall -= zones()[e.start.zone].offset;
      }
      if (until.kind == When::Kind::date) until.wall = until.wall / kDay * kDay;
      r["until"] = until.toJson();
      text += ";UNTIL=" + until.value();
    }
    const CivilMonth at{change.month, change.day};
    const int parts = pick(100);
    if (subDaily) {
      if (parts < 25) list("BYHOUR", some(0, 23, 8));
      if (parts >= 15 && parts < 35 && freq != "HOURLY") list("BYMINUTE", some(0, 59, 20));
      if (parts >= 30 && parts < 45 && freq == "SECONDLY") list("BYSECOND", some(0, 59, 30));
      if (parts >= 40 && parts < 50 && freq != "SECONDLY") list("BYSECOND", some(0, 59, 3));
      if (parts >= 45 && parts < 55) list("BYMINUTE", some(0, 59, 4));
      if (parts >= 50 && parts < 60) byDay(false, 5);
      if (parts >= 58 && parts < 66) list("BYMONTHDAY", {at.day, at.day > 1 ? at.day - 1 : 2, -1});
      if (parts >= 64 && parts < 70) list("BYMONTH", {at.month});
      if (parts >= 68 && parts < 74) list("BYYEARDAY", {yearDay(change), yearDay(change) + 1});
      if (parts >= 72 && parts < 80 && r.contains("byminute")) list("BYSETPOS", {1, -1});
    } else if (freq == "DAILY") {
      if (parts < 20 && !dates) list("BYHOUR", some(0, 23, 3));
      if (parts >= 10 && parts < 25 && !dates) list("BYMINUTE", some(0, 59, 3));
      if (parts >= 25 && parts < 40) byDay(false, 4);
      if (parts >= 35 && parts < 45) list("BYMONTHDAY", {at.day, -1, -3, 15});
      if (parts >= 45 && parts < 52) list("BYMONTH", {at.month, at.month % 12 + 1});
      if (parts >= 50 && parts < 58 && !dates && r.contains("byhour")) list("BYSETPOS", {-1});
      if (parts >= 58 && parts < 62) {
        // Once in years: the 29th of February.
        list("BYMONTH", {2});
        list("BYMONTHDAY", {29});
      }
    } else if (freq == "WEEKLY") {
      if (parts < 60) byDay(false, 4);
      if (parts >= 40 && parts < 55 && !dates) list("BYHOUR", some(0, 23, 3));
      if (parts >= 50 && parts < 60) list("BYMONTH", {at.month});
      if (parts >= 55 && parts < 65 && r.contains("byday")) list("BYSETPOS", {1, -1});
      if (chance(40)) {
        const int wkst = pick(7);
        r["wkst"] = wkst;
        text += ";WKST=" + dayNames[static_cast<std::size_t>(wkst)];
      }
    } else if (freq == "MONTHLY") {
      if (parts < 30) {
        std::vector<int> days = some(-10, 30, 4);
        for (int& d : days) d += d >= 0;  // no day 0
        list("BYMONTHDAY", chance(50) ? std::vector<int>{at.day, -1} : days);
      } else if (parts < 75) {
        byDay(true, 3);
      }
      if (parts >= 20 && parts < 35) byDay(false, 2);
      if (parts >= 60 && parts < 75 && r.contains("byday")) list("BYSETPOS", {oneOf(std::vector<int>{1, 2, -1})});
      if (parts >= 75 && parts < 85 && !dates) list("BYHOUR", some(0, 23, 2));
      if (parts >= 85) list("BYMONTH", {at.month, (at.month + 5) % 12 + 1});
    } else {
      if (parts < 20) {
        list("BYMONTH", {at.month});
        if (chance(50)) byDay(true, 2);
      } else if (parts < 35) {
        list("BYWEEKNO", {weekNumber(change), weekNumber(change) + 1, -1});
        if (chance(60)) byDay(false, 3);
      } else if (parts < 50) {
        list("BYYEARDAY", {yearDay(change), yearDay(change) + 1, -1, -200});
      } else if (parts < 60) {
        list("BYMONTHDAY", {at.day, -1});
        if (chance(50)) list("BYMONTH", {at.month, 2});
      } else if (parts < 70) {
        byDay(true, 2);
      }
      if (parts >= 10 && parts < 25 && r.contains("byday")) list("BYSETPOS", {1, -1});
      if (parts >= 65 && parts < 80 && !dates) {
        list("BYHOUR", some(0, 23, 2));
        list("BYMINUTE", some(0, 59, 2));
      }
      if (chance(20)) {
        const int wkst = pick(7);
        r["wkst"] = wkst;
        text += ";WKST=" + dayNames[static_cast<std::size_t>(wkst)];
      }
    }
    // Times a day-or-longer period expands into.
    if (!subDaily && !dates && chance(25)) {
      if (chance(50)) list("BYHOUR", some(0, 23, 3));
      if (chance(50)) list("BYMINUTE", some(0, 59, 3));
      list("BYSECOND", some(0, 59, 3));
    }
    e.rule = text;
    e.ruleJson = r;
  }

  struct CivilMonth {
    int month, day;
  };
  static int yearDay(const Change& c) {
    return static_cast<int>((wall(c.year, c.month, c.day) - wall(c.year, 1, 1)) / kDay) + 1;
  }
  // The ISO week of the change's date.
  static int weekNumber(const Change& c) {
    std::tm f = fields(wall(c.year, c.month, c.day));
    char text[4];
    std::strftime(text, sizeof text, "%V", &f);
    return std::atoi(text);
  }

  std::mt19937 random_;
};

std::string eventText(const Event& e) {
  std::string out =
      "BEGIN:VEVENT\r\nUID:" + e.uid + "\r\nSUMMARY:" + e.title + "\r\n" + e.start.property("DTSTART") + "\r\n";
  if (!e.lengthLine.empty()) out += e.lengthLine + "\r\n";
  if (e.cancelled) out += "STATUS:CANCELLED\r\n";
  if (!e.rule.empty()) out += "RRULE:" + e.rule + "\r\n";
  for (const When& x : e.exdates) out += x.property("EXDATE") + "\r\n";
  for (const auto& [r, period] : e.rdates) {
    out +=
        (period ? r.property("RDATE", ";VALUE=PERIOD") + "/PT" + std::to_string(*period) + "S" : r.property("RDATE")) +
        "\r\n";
  }
  return out + "END:VEVENT\r\n";
}

std::string overrideText(const Event& e, const Override& o) {
  return "BEGIN:VEVENT\r\nUID:" + e.uid + "\r\n" + o.rid.property("RECURRENCE-ID") + "\r\n" +
         o.start.property("DTSTART") +
         "\r\nDURATION:" + (o.start.kind == When::Kind::date ? "P1D" : "PT" + std::to_string(o.seconds) + "S") +
         "\r\nSUMMARY:" + o.title + "\r\n" + (o.cancelled ? "STATUS:CANCELLED\r\n" : "") + "END:VEVENT\r\n";
}

json eventJson(const Event& e, std::pair<int64_t, int64_t> range) {
  json j{{"uid", e.uid},
         {"title", e.title},
         {"cancelled", e.cancelled},
         {"start", e.start.toJson()},
         {"length", e.length},
         {"range", {range.first, range.second}}};
  if (!e.rule.empty()) j["rule"] = e.ruleJson;
  j["exdates"] = json::array();
  for (const When& x : e.exdates) j["exdates"].push_back(x.toJson());
  j["rdates"] = json::array();
  for (const auto& [r, period] : e.rdates) {
    json d = r.toJson();
    if (period) d["seconds"] = *period;
    j["rdates"].push_back(d);
  }
  j["overrides"] = json::array();
  for (const Override& o : e.overrides) {
    const bool date = o.start.kind == When::Kind::date;
    j["overrides"].push_back({{"rid", o.rid.toJson()},
                              {"start", o.start.toJson()},
                              {"length", {{"days", date ? 1 : 0}, {"seconds", date ? 0 : o.seconds}}},
                              {"title", o.title},
                              {"cancelled", o.cancelled}});
  }
  return j;
}

std::string calendarText(const std::string& inside, const std::vector<std::string>& definedZones) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//orvik tests//EN\r\n";
  std::set<std::string> written;
  for (const auto& zone : definedZones) {
    const std::string tzid = zone.substr(0, zone.find('\n'));
    if (!written.insert(tzid).second) continue;
    out += "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n" + zone.substr(zone.find('\n') + 1) + "END:VTIMEZONE\r\n";
  }
  return out + inside + "END:VCALENDAR\r\n";
}

// One occurrence as compared: start, end, identifier, title, cancelled, all-day.
using Listed = std::tuple<int64_t, int64_t, std::string, std::string, bool, bool>;

std::string describe(const Listed& l) {
  auto iso = [](int64_t t) { return stamp(t, false) + "Z"; };
  return std::get<2>(l) + " " + iso(std::get<0>(l)) + " - " + iso(std::get<1>(l)) + " \"" + std::get<3>(l) + "\"" +
         (std::get<4>(l) ? " cancelled" : "") + (std::get<5>(l) ? " all-day" : "");
}

bool overlaps(int64_t s, int64_t e, std::pair<int64_t, int64_t> window) {
  return s < window.second && (e > window.first || (e == s && s >= window.first));
}

TEST(IndependentExpansion, GeneratedCalendarsAgreeWithAnIndependentReading) {
  if (std::system("/usr/bin/python3 -c 'import dateutil, zoneinfo' 2>/dev/null") != 0) {
    GTEST_SKIP() << "Debian's python3 with python3-dateutil is needed (scripts/setup.sh installs it)";
  }
  testing::CapturedWarnings warnings;
  ::platform::testing::TempDir dir("orvik-calendar-independent");
  const fs::path root = dir.path() / "store";

  constexpr int kCalendarsPerChange = 80;
  Generator generate(20260308);
  std::map<std::string, Event> events;            // by identifier
  std::map<std::string, std::string> calendarOf;  // event identifier -> calendar id
  std::vector<std::vector<std::string>> calendars(changes().size());
  json request{{"zones", kLocalZones}, {"events", json::array()}};
  for (std::size_t c = 0; c < changes().size(); ++c) {
    const Change& change = changes()[c];
    const auto windows = windowsAround(change);
    const std::pair<int64_t, int64_t> range{windows.front().first, windows.back().second};
    for (int k = 0; k < kCalendarsPerChange; ++k) {
      const std::string id = "change" + std::to_string(c) + "/c" + std::to_string(k);
      calendars[c].push_back(id);
      std::vector<std::string> definedZones;
      std::string inside, elsewhere;
      for (int n = 1 + generate.pick(3); n > 0; --n) {
        Event e = generate.event(change, "x" + std::to_string(c) + "c" + std::to_string(k) + "e" + std::to_string(n),
                                 definedZones);
        inside += eventText(e);
        for (const Override& o : e.overrides) (o.otherFile ? elsewhere : inside) += overrideText(e, o);
        request["events"].push_back(eventJson(e, range));
        calendarOf[e.uid] = id;
        events[e.uid] = std::move(e);
      }
      fs::create_directories(root / id);
      std::ofstream(root / id / "events.ics", std::ios::binary) << calendarText(inside, definedZones);
      if (!elsewhere.empty())
        std::ofstream(root / id / "changes.ics", std::ios::binary) << calendarText(elsewhere, definedZones);
    }
  }

  const fs::path requestFile = dir.path() / "request.json";
  std::ofstream(requestFile) << request.dump();
  const std::string script =
      std::string(ORVIK_SOURCE_DIR) + "/native/platform/calendar/tests/independent_occurrences.py";
  const auto reference = ::platform::testing::runProgram(
      "/bin/sh", {"-c", "exec /usr/bin/python3 \"$0\" < \"$1\"", script, requestFile.string()}, {},
      dir.path().string());
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  // The reference by local zone and calendar.
  std::map<std::string, std::map<std::string, std::vector<Listed>>> expected;
  const json parsed = json::parse(reference.out);
  for (const auto& [uid, perZone] : parsed.items()) {
    for (const auto& [localZone, found] : perZone.items()) {
      for (const auto& o : found) {
        expected[localZone][calendarOf[uid]].emplace_back(o[0].get<int64_t>(), o[1].get<int64_t>(), uid,
                                                          o[2].get<std::string>(), o[3].get<bool>(), o[4].get<bool>());
      }
    }
  }

  const char* previousTz = std::getenv("TZ");
  const std::optional<std::string> savedTz = previousTz ? std::optional<std::string>(previousTz) : std::nullopt;
  int runs = 0, disagreements = 0, occurrencesCompared = 0, limitedRuns = 0;
  std::set<std::string> disagreeing;
  for (std::size_t z = 0; z < kLocalZones.size(); ++z) {
    const std::string& localZone = kLocalZones[z];
    setenv("TZ", localZone.c_str(), 1);
    tzset();
    VdirCalendarStore store(root, {});
    for (std::size_t c = 0; c < changes().size(); ++c) {
      const auto windows = windowsAround(changes()[c]);
      for (std::size_t w = 0; w < windows.size(); ++w) {
        const auto window = windows[w];
        std::map<std::string, std::vector<Listed>> found;
        for (const auto& o : store.events(sys_seconds(std::chrono::seconds(window.first)),
                                          sys_seconds(std::chrono::seconds(window.second)), calendars[c])) {
          const EventDetails& d = o.details();
          found[calendarOf[d.eventIdentifier]].emplace_back(o.start.time_since_epoch().count(),
                                                            o.end.time_since_epoch().count(), d.eventIdentifier,
                                                            d.title, d.status == EventStatus::canceled, d.allDay);
        }
        for (std::size_t k = 0; k < calendars[c].size(); ++k) {
          const std::string& id = calendars[c][k];
          ++runs;
          auto& f = found[id];
          std::vector<Listed> x;
          for (const Listed& l : expected[localZone][id]) {
            if (overlaps(std::get<0>(l), std::get<1>(l), window)) x.push_back(l);
          }
          // Once per calendar, as the events command asks: timed and not cancelled, the first
          // few by start.
          if (k % kLocalZones.size() == z && k / kLocalZones.size() % windows.size() == w) {
            ++limitedRuns;
            EventSelection selection;
            selection.timedOnly = selection.withoutCanceled = true;
            selection.limit = std::vector<std::size_t>{1, 2, 3, 5, 10, 200}[k % 6];
            using Key = std::tuple<int64_t, int64_t, std::string>;
            std::vector<Key> kept, first;
            for (const auto& o : store.events(sys_seconds(std::chrono::seconds(window.first)),
                                              sys_seconds(std::chrono::seconds(window.second)), {id}, selection)) {
              kept.emplace_back(o.start.time_since_epoch().count(), o.end.time_since_epoch().count(),
                                o.details().eventIdentifier);
            }
            for (const Listed& l : x) {
              if (!std::get<4>(l) && !std::get<5>(l))
                first.emplace_back(std::get<0>(l), std::get<1>(l), std::get<2>(l));
            }
            std::sort(first.begin(), first.end());
            first.resize(std::min(first.size(), selection.limit));
            EXPECT_EQ(kept, first) << id << " in local time " << localZone << ", window " << w << ", the first "
                                   << selection.limit;
          }
          std::sort(f.begin(), f.end());
          std::sort(x.begin(), x.end());
          occurrencesCompared += static_cast<int>(x.size());
          if (f == x) continue;
          ++disagreements;
          if (disagreeing.size() < 8 && disagreeing.insert(id).second) {
            std::string text;
            std::vector<Listed> onlyFound, onlyWanted;
            std::set_difference(f.begin(), f.end(), x.begin(), x.end(), std::back_inserter(onlyFound));
            std::set_difference(x.begin(), x.end(), f.begin(), f.end(), std::back_inserter(onlyWanted));
            for (std::size_t i = 0; i < std::min<std::size_t>(onlyFound.size(), 5); ++i)
              text += "  store only: " + describe(onlyFound[i]) + "\n";
            for (std::size_t i = 0; i < std::min<std::size_t>(onlyWanted.size(), 5); ++i)
              text += "  reference only: " + describe(onlyWanted[i]) + "\n";
            ADD_FAILURE() << id << " in local time " << localZone << ", window " << w << " of change " << c << ":\n"
                          << text << ::platform::testing::slurp((root / id / "events.ics").string())
                          << ::platform::testing::slurp((root / id / "changes.ics").string());
          }
        }
      }
    }
  }
  if (savedTz) {
    setenv("TZ", savedTz->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(disagreements, 0) << "of " << runs << " runs";
  std::cout << events.size() << " events in " << changes().size() * kCalendarsPerChange << " calendars, " << runs
            << " runs (" << limitedRuns << " with the first few only), " << occurrencesCompared
            << " occurrences compared, " << disagreements << " disagreements\n";
  EXPECT_THAT(warnings.messages(), ::testing::IsEmpty());
}

}  // namespace independent_expansion_test
}  // namespace
}  // namespace platform::calendar
