// Black-box runs of orvik-calendar over a vdir tree written by the tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/testing/program_runner.h"
#include "platform/testing/temp_dir.h"

namespace orvik::calendar {
namespace {
namespace calendar_program_test {

namespace fs = std::filesystem;
namespace testing = ::platform::testing;
using nlohmann::json;
using testing::RunResult;

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

std::string icalTime(int64_t epoch) {
  std::time_t t = epoch;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

std::string icalLocalTime(int64_t epoch) {  // the fields of `epoch` read as UTC, without "Z"
  std::string text = icalTime(epoch);
  text.pop_back();
  return text;
}

std::string icalDate(int64_t epoch) { return icalTime(epoch).substr(0, 8); }

std::string iso(int64_t epoch) {
  std::time_t t = epoch;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Folds content lines at 74 bytes without splitting a UTF-8 sequence, as writers do.
std::string fold(const std::string& lines) {
  std::string result;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    std::size_t at = 0;
    bool first = true;
    while (at < line.size()) {
      std::size_t take = std::min<std::size_t>(first ? 74 : 73, line.size() - at);
      while (at + take < line.size() && (static_cast<unsigned char>(line[at + take]) & 0xC0) == 0x80) --take;
      if (!first) result += ' ';
      result.append(line, at, take);
      result += "\r\n";
      at += take;
      first = false;
    }
  }
  return result;
}

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void writeEvents(const fs::path& path, const std::string& events, const std::string& extra = "") {
  writeFile(path, fold("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//orvik tests//EN\n" + extra + events + "END:VCALENDAR\n"));
}

std::string vevent(const std::string& uid, int64_t start, int64_t end, const std::string& title,
                   const std::string& more = "") {
  return "BEGIN:VEVENT\nUID:" + uid + "\nDTSTAMP:20240101T000000Z\nDTSTART:" + icalTime(start) +
         "\nDTEND:" + icalTime(end) + "\nSUMMARY:" + title + "\n" + more + "END:VEVENT\n";
}

json eventJson(const std::string& uid, int64_t start, int64_t end, const std::string& title, const std::string& calendar,
               int others = 0, json people = json::array(), bool declined = false, const std::string& url = "",
               const std::string& location = "", const std::string& notes = "") {
  return json{{"id", uid + "@" + iso(start)}, {"title", title},       {"start", iso(start)},
              {"end", iso(end)},             {"calendar", calendar}, {"others", others},
              {"people", people},            {"declined", declined}, {"url", url},
              {"location", location},        {"notes", notes}};
}

std::string asOutput(const json& value) {
  std::string text;
  for (char c : value.dump()) {
    if (c == '/') text += '\\';
    text += c;
  }
  return text + "\n";
}

std::string repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

class CalendarProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_ / "calendars";
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Every event sits at least an hour away from a window edge, whatever the minute now is.
    base_ = now / kHour * kHour + 3 * kHour;
  }

  RunResult run(const std::vector<std::string>& args, std::optional<std::string> self = "me@example.org, boss@x") {
    return testing::runProgram(ORVIK_CALENDAR_PROGRAM, args,
                               {{"ORVIK_CALENDAR_DIR", root_.string()}, {"ORVIK_CALENDAR_SELF", self}}, dir_.string());
  }

  // personal/work (red, titled), personal/home (no colour, no title), team/shared.
  void writeStore() {
    const fs::path work = root_ / "personal" / "work";
    writeFile(work / "displayname", "Work\n");
    writeFile(work / "color", "#FF0000\n");
    writeFile(root_ / "team" / "shared" / "color", "#1E90FFcc");
    writeFile(root_ / "team" / "shared" / "displayname", "Team / Shared");
    fs::create_directories(root_ / "personal" / "home");
    fs::create_directories(root_ / "personal" / ".hidden");

    const int64_t b = base_;
    // Every 3 hours from base, 3 times; the second excluded, the third moved an hour later.
    writeEvents(work / "review.ics",
                vevent("review", b, b + kHour / 2, "Review",
                       "RRULE:FREQ=HOURLY;INTERVAL=3;COUNT=3\nEXDATE:" + icalTime(b + 3 * kHour) + "\n") +
                    vevent("review", b + 7 * kHour, b + 7 * kHour + kHour / 2, "Review (moved)",
                           "RECURRENCE-ID:" + icalTime(b + 6 * kHour) + "\n"));
    // Daily since ten days ago, no end.
    writeEvents(work / "daily.ics", vevent("daily", b - 10 * kDay, b - 10 * kDay + 900, "Daily", "RRULE:FREQ=DAILY\n"));
    writeEvents(work / "allday.ics", "BEGIN:VEVENT\nUID:allday\nDTSTART;VALUE=DATE:" + icalDate(b) +
                                         "\nDTEND;VALUE=DATE:" + icalDate(b + kDay) + "\nSUMMARY:Holiday\nEND:VEVENT\n");
    writeEvents(work / "cancelled.ics", vevent("cancelled", b + 2 * kHour, b + 3 * kHour, "Off", "STATUS:CANCELLED\n"));
    writeEvents(work / "declined.ics",
                vevent("declined", b + 4 * kHour, b + 5 * kHour, "Declined one",
                       "ATTENDEE;CN=Ann:mailto:ann@x\nATTENDEE;CN=Me;PARTSTAT=DECLINED:mailto:Me@Example.org\n"
                       "ATTENDEE;CN=Me again;PARTSTAT=ACCEPTED:mailto:boss@x\n"));
    std::string attendees;
    for (int i = 1; i <= 45; ++i) {
      if (i == 10) attendees += "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.org\n";
      attendees += (i % 7 == 0 ? std::string("ATTENDEE") : "ATTENDEE;CN=Person " + std::to_string(i)) +
                   ":mailto:p" + std::to_string(i) + "@x\n";
    }
    writeEvents(work / "big.ics", vevent("big", b + 5 * kHour, b + 6 * kHour, "All hands",
                                         attendees + "URL:https://meet.example/x?a=1\nLOCATION:Room 1\nDESCRIPTION:" +
                                             notes5000() + "\n"));
    // A timed event in a zone of its own (UTC+2, no daylight saving).
    writeEvents(work / "zoned.ics",
                "BEGIN:VEVENT\nUID:zoned\nDTSTART;TZID=Test/Plus2:" + icalLocalTime(b + 3 * kHour + 2 * kHour) +
                    "\nDURATION:PT45M\nSUMMARY:Zoned\nEND:VEVENT\n",
                "BEGIN:VTIMEZONE\nTZID:Test/Plus2\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0200\n"
                "TZOFFSETTO:+0200\nTZNAME:P2\nEND:STANDARD\nEND:VTIMEZONE\n");
    writeEvents(work / "later.ics", vevent("later", b + 20 * kHour, b + 21 * kHour, "Later"));
    writeFile(work / "broken.ics", "this is not a calendar\n");
    writeEvents(root_ / "personal" / "home" / "home.ics", vevent("home", b + kHour, b + 2 * kHour, "Home thing"));

    const fs::path shared = root_ / "team" / "shared";
    for (int64_t offset : {-2, 10, 30, 50}) {
      writeEvents(shared / ("e" + std::to_string(offset) + ".ics"),
                  vevent("shared" + std::to_string(offset), b + offset * kHour, b + offset * kHour + 600, "Shared"));
    }
  }

  // 2500 decomposed "é" (two code points each) and 2500 family emoji (five code points each).
  static std::string notes5000() { return repeat("e\xCC\x81", 2500) + repeat("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2500); }

  ::platform::testing::TempDir tempDir_{"orvik-calendar-test"};
  fs::path dir_ = tempDir_.path();
  fs::path root_;
  int64_t base_ = 0;
};

TEST_F(CalendarProgramTest, StatusFollowsTheStoreAndRequestCreatesIt) {
  EXPECT_EQ(run({}).out, "{\"access\":\"unknown\"}\n");
  EXPECT_EQ(run({"status"}).out, "{\"access\":\"unknown\"}\n");
  EXPECT_EQ(run({"calendars"}).out, "{\"access\":\"unknown\",\"error\":\"no access\"}\n");
  EXPECT_EQ(run({"events", "12", "personal/work"}).out, "{\"access\":\"unknown\",\"error\":\"no access\"}\n");

  const RunResult request = run({"request"});
  EXPECT_EQ(request.out, "{\"access\":\"full\"}\n");
  EXPECT_EQ(request.exitCode, 0);
  ASSERT_TRUE(fs::is_directory(root_));
  EXPECT_EQ(fs::status(root_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(run({}).out, "{\"access\":\"full\"}\n");
  EXPECT_EQ(run({"calendars"}).out, "[]\n");

  // A file where the store's folder should be: nothing can be read.
  fs::remove_all(root_);
  writeFile(root_, "not a folder");
  EXPECT_EQ(run({"calendars"}).out, "{\"access\":\"denied\",\"error\":\"no access\"}\n");
}

TEST_F(CalendarProgramTest, UnknownCommandsAndLoneOut) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"agenda"}, {"--out"}, {"Status"}, {"events12"}}) {
    const RunResult result = run(args);
    EXPECT_EQ(result.out, "{\"error\":\"unknown command\"}\n") << args[0];
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
  }
}

TEST_F(CalendarProgramTest, CalendarsWithColoursAndSources) {
  writeStore();
  const RunResult result = run({"calendars"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "[{\"color\":\"\",\"id\":\"personal\\/home\",\"source\":\"personal\",\"title\":\"home\"},"
            "{\"color\":\"#ff0000\",\"id\":\"personal\\/work\",\"source\":\"personal\",\"title\":\"Work\"},"
            "{\"color\":\"#1e90ff\",\"id\":\"team\\/shared\",\"source\":\"team\",\"title\":\"Team \\/ Shared\"}]\n");
}

TEST_F(CalendarProgramTest, EventsOfOneCalendarInTheComingHours) {
  writeStore();
  const int64_t b = base_;
  json people = json::array();
  for (int i = 1, others = 0; i <= 45 && others < 30; ++i, ++others) {
    if (i % 7 != 0) people.push_back("Person " + std::to_string(i));
  }
  const std::string notes = repeat("e\xCC\x81", 2500) +
                            repeat("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1500);
  const json expected = json::array({
      eventJson("daily", b, b + 900, "Daily", "personal/work"),
      eventJson("review", b, b + kHour / 2, "Review", "personal/work"),
      eventJson("zoned", b + 3 * kHour, b + 3 * kHour + 45 * 60, "Zoned", "personal/work"),
      eventJson("declined", b + 4 * kHour, b + 5 * kHour, "Declined one", "personal/work", 1, json::array({"Ann"}), true),
      eventJson("big", b + 5 * kHour, b + 6 * kHour, "All hands", "personal/work", 45, people, false,
                "https://meet.example/x?a=1", "Room 1", notes),
      eventJson("review", b + 7 * kHour, b + 7 * kHour + kHour / 2, "Review (moved)", "personal/work"),
  });
  ASSERT_EQ(people.size(), 26u);  // the first 30 others, of whom 4 have no name

  const RunResult result = run({"events", "12", "personal/work"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, asOutput(expected));
  // Keys come out in ascending order.
  EXPECT_NE(result.out.find("{\"calendar\":\"personal\\/work\",\"declined\":false,\"end\":"), std::string::npos);

  // Without the user's addresses, nobody is the user: nothing is declined and all count as others.
  const json noSelf = json::parse(run({"events", "12", "personal/work"}, std::nullopt).out);
  EXPECT_EQ(noSelf[3]["declined"], false);
  EXPECT_EQ(noSelf[3]["others"], 3);
  EXPECT_EQ(noSelf[4]["others"], 46);
}

TEST_F(CalendarProgramTest, EventsOfSeveralCalendarsAreMergedByTime) {
  writeStore();
  const json result = json::parse(run({"events", "48", "personal/home,,team/shared,nope"}).out);
  std::vector<std::string> ids;
  for (const auto& event : result) ids.push_back(event["id"]);
  const int64_t b = base_;
  EXPECT_EQ(ids, (std::vector<std::string>{"shared-2@" + iso(b - 2 * kHour), "home@" + iso(b + kHour),
                                           "shared10@" + iso(b + 10 * kHour), "shared30@" + iso(b + 30 * kHour)}));

  const json work = json::parse(run({"events", "48", "personal/work"}).out);
  std::vector<std::string> titles;
  for (const auto& event : work) titles.push_back(event["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"Daily", "Review", "Zoned", "Declined one", "All hands",
                                              "Review (moved)", "Later", "Daily"}));
  EXPECT_EQ(work[7]["id"], "daily@" + iso(b + kDay));
}

TEST_F(CalendarProgramTest, RuleThatNeverMatchesLeavesTheRestListed) {
  const int64_t b = base_;
  // Every second of a 30th of February: no occurrence can ever come. Every odd second of
  // even ones: neither, and with a count the rule has to be followed from its start, which
  // takes more steps than an event may.
  writeEvents(root_ / "personal" / "work" / "never.ics",
              vevent("never", b - 30 * kHour, b - 29 * kHour, "Never", "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\n") +
                  vevent("counted", b - 400 * kDay, b - 400 * kDay + kHour, "Counted",
                         "RRULE:FREQ=SECONDLY;INTERVAL=2;COUNT=3;BYSECOND=1\n") +
                  vevent("fine", b, b + kHour, "Fine"));
  const RunResult result = run({"events", "12", "personal/work"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, asOutput(json::array({eventJson("fine", b, b + kHour, "Fine", "personal/work")})));
  EXPECT_THAT(result.err, ::testing::HasSubstr("never.ics"));
}

TEST_F(CalendarProgramTest, LongLinesComeThroughWhole) {
  // A title of about 400 KB in characters of one to four bytes, behind a 600 KB base64
  // attachment: folded as writers fold, and as single unfolded lines with bare line feeds and
  // no line end after the last one.
  std::string title = "start";
  for (int i = 0; i < 20000; ++i) title += " ab \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 " + std::to_string(i);
  const std::string attachment = "ATTACH;ENCODING=BASE64;VALUE=BINARY:" + repeat("QUJD", 150000) + "\n";
  const int64_t b = base_;
  const fs::path calendar = root_ / "personal" / "work";
  writeEvents(calendar / "folded.ics", vevent("folded", b, b + kHour, title, attachment));
  std::string unfolded = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//orvik tests//EN\n" +
                         vevent("unfolded", b + kHour, b + 2 * kHour, title, attachment) + "END:VCALENDAR";
  writeFile(calendar / "unfolded.ics", unfolded);

  const RunResult result = run({"events", "12", "personal/work"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, asOutput(json::array({eventJson("folded", b, b + kHour, title, "personal/work"),
                                              eventJson("unfolded", b + kHour, b + 2 * kHour, title, "personal/work")})));
}

TEST_F(CalendarProgramTest, ImpossibleTimesAreLeftOutNotRolledOver) {
  // Each start, read with its fields rolled over, would land in the coming hours.
  auto fields = [](int64_t epoch) {
    std::time_t t = epoch;
    std::tm f{};
    gmtime_r(&t, &f);
    return f;
  };
  auto stamp = [](int year, int month, int day, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", year, month, day, hour, minute, second);
    return std::string(text);
  };
  const int64_t b = base_;
  std::vector<std::pair<std::string, std::string>> impossible;  // uid, start
  std::tm f = fields(b + 30 - 61);
  impossible.emplace_back("second", stamp(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec + 61));
  f = fields(b);
  impossible.emplace_back("minute", stamp(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min + 60, 0));
  f = fields(b + 2 * kHour - kDay);
  impossible.emplace_back("hour", stamp(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour + 24, 0, 0));
  f = fields(b + 3 * kHour);
  const int previousMonthDays = fields(b + 3 * kHour - static_cast<int64_t>(f.tm_mday) * kDay).tm_mday;
  const int previousMonth = f.tm_mon == 0 ? 12 : f.tm_mon;
  impossible.emplace_back("day", stamp(f.tm_year + 1900 - (f.tm_mon == 0 ? 1 : 0), previousMonth,
                                       f.tm_mday + previousMonthDays, f.tm_hour, 0, 0));
  f = fields(b + 4 * kHour);
  impossible.emplace_back("month", stamp(f.tm_year + 1900 - 1, f.tm_mon + 13, f.tm_mday, f.tm_hour, 0, 0));

  const fs::path calendar = root_ / "personal" / "work";
  for (const auto& [uid, start] : impossible) {
    writeEvents(calendar / (uid + ".ics"), "BEGIN:VEVENT\nUID:" + uid + "\nDTSTART:" + start +
                                               "\nDURATION:PT30M\nSUMMARY:Impossible\nEND:VEVENT\n");
  }
  f = fields(b + 5 * kHour - kDay);
  writeEvents(calendar / "end.ics", "BEGIN:VEVENT\nUID:end\nDTSTART:" + icalTime(b + 5 * kHour) + "\nDTEND:" +
                                        stamp(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour + 25, 0, 0) +
                                        "\nSUMMARY:Impossible end\nEND:VEVENT\n");
  writeEvents(calendar / "fine.ics", vevent("fine", b + 6 * kHour, b + 7 * kHour, "Fine"));

  const RunResult result = run({"events", "12", "personal/work"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, asOutput(json::array({eventJson("fine", b + 6 * kHour, b + 7 * kHour, "Fine", "personal/work")})));
  for (const auto& [uid, start] : impossible) {
    EXPECT_THAT(result.err, ::testing::HasSubstr(uid + ".ics: entries that cannot be read are left out")) << start;
  }
  EXPECT_THAT(result.err, ::testing::HasSubstr("end.ics"));
}

TEST_F(CalendarProgramTest, LookAheadHoursAreClamped) {
  writeStore();
  const int64_t b = base_;
  const std::string e1 = "shared-2@" + iso(b - 2 * kHour), e2 = "shared10@" + iso(b + 10 * kHour),
                    e3 = "shared30@" + iso(b + 30 * kHour);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"0.5", {e1}}, {"-3", {e1}},         {"nan", {e1}},         {"abc", {e1}},     {"", {e1}},
      {" 14", {e1}}, {"12", {e1}},         {"14", {e1, e2}},      {"1.4e1", {e1, e2}}, {"48", {e1, e2, e3}},
      {"100", {e1, e2, e3}},               {"inf", {e1, e2, e3}},
  };
  for (const auto& [hours, expected] : cases) {
    const json result = json::parse(run({"events", hours, "team/shared"}).out);
    std::vector<std::string> ids;
    for (const auto& event : result) ids.push_back(event["id"]);
    EXPECT_EQ(ids, expected) << "hours \"" << hours << "\"";
  }
  EXPECT_EQ(json::parse(run({"events"}).out), json::array());
  EXPECT_EQ(run({"events", "12"}).out, "[]\n");
  EXPECT_EQ(run({"events", "12", "team/nothing, team/shared"}).out, "[]\n");  // pieces are not trimmed
}

TEST_F(CalendarProgramTest, HostileFilesLeaveTheRestListed) {
  // A FIFO as the title, an endless device as the colour and a file claiming 40 GiB beside the
  // calendar's events: each is left aside with a warning, everything else comes out.
  const fs::path work = root_ / "personal" / "work";
  writeEvents(work / "fine.ics", vevent("fine", base_, base_ + kHour, "Fine"));
  ASSERT_EQ(::mkfifo((work / "displayname").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", work / "color");
  writeFile(work / "huge.ics", "");
  fs::resize_file(work / "huge.ics", std::uintmax_t{40} << 30);

  const RunResult calendars = run({"calendars"});
  EXPECT_EQ(calendars.exitCode, 0);
  EXPECT_EQ(calendars.out, "[{\"color\":\"\",\"id\":\"personal\\/work\",\"source\":\"personal\",\"title\":\"work\"}]\n");
  const RunResult events = run({"events", "12", "personal/work"});
  EXPECT_EQ(events.exitCode, 0);
  EXPECT_EQ(events.out, asOutput(json::array({eventJson("fine", base_, base_ + kHour, "Fine", "personal/work")})));
  for (const RunResult* result : {&calendars, &events}) {
    EXPECT_THAT(result->err, ::testing::HasSubstr("/displayname: not read (it is not a regular file)"));
    EXPECT_THAT(result->err, ::testing::HasSubstr("/color: not read (it is not a regular file)"));
  }
  EXPECT_THAT(events.err, ::testing::HasSubstr("/huge.ics: entries that cannot be read are left out (it is larger than 64 MiB)"));
}

TEST_F(CalendarProgramTest, TwoHundredEventsAtMost) {
  std::string events;
  for (int i = 0; i < 230; ++i) {
    std::string uid = "m";
    uid += std::to_string(1000 + i);
    events += vevent(uid, base_ + i * 60, base_ + i * 60 + 30, "M");
  }
  writeEvents(root_ / "a" / "many" / "many.ics", events);
  const json result = json::parse(run({"events", "12", "a/many"}).out);
  ASSERT_EQ(result.size(), 200u);
  EXPECT_EQ(result[0]["id"], "m1000@" + iso(base_));
  EXPECT_EQ(result[199]["id"], "m1199@" + iso(base_ + 199 * 60));
}

TEST_F(CalendarProgramTest, WhatIsNotListedIsNotWarnedAbout) {
  // An all-day event with a rule that repeats within the day cannot be followed, and a
  // cancelled one with a rule that would run out of steps; neither would be listed.
  const int64_t b = base_;
  writeEvents(root_ / "personal" / "work" / "quiet.ics",
              "BEGIN:VEVENT\nUID:allday\nDTSTART;VALUE=DATE:" + icalDate(b) + "\nRRULE:FREQ=HOURLY\nSUMMARY:Day\nEND:VEVENT\n" +
                  vevent("cancelled", b - 400 * kDay, b - 400 * kDay + kHour, "Off",
                         "STATUS:CANCELLED\nRRULE:FREQ=SECONDLY;INTERVAL=2;COUNT=3;BYSECOND=1\n") +
                  vevent("fine", b, b + kHour, "Fine"));
  const RunResult result = run({"events", "12", "personal/work"});
  EXPECT_EQ(result.out, asOutput(json::array({eventJson("fine", b, b + kHour, "Fine", "personal/work")})));
  EXPECT_EQ(result.err, "");
}

// The example of the README, run as written: the commands of the orvik-calendar section, with
// HOME in a scratch folder and the built program first on the PATH.
TEST_F(CalendarProgramTest, TheReadmeExampleRunsAsWritten) {
  std::ifstream readme(std::string(ORVIK_SOURCE_DIR) + "/README.md");
  std::string script;
  bool section = false, example = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("### ", 0) == 0) section = line.find("orvik-calendar") != std::string::npos;
    if (!section) continue;
    if (line.find("Example") != std::string::npos) example = true;
    if (example && line.rfind("    ", 0) == 0) script += line.substr(4) + "\n";
    if (example && !script.empty() && !line.empty() && line[0] != ' ') break;
  }
  ASSERT_NE(script.find("orvik-calendar events"), std::string::npos) << script;
  const std::string bin = fs::path(ORVIK_CALENDAR_PROGRAM).parent_path().string();
  const RunResult result = testing::runProgram(
      "/bin/bash", {"-e", "-c", script},
      {{"HOME", dir_.string()}, {"PATH", bin + ":/usr/bin:/bin"}, {"ORVIK_CALENDAR_DIR", std::nullopt}}, dir_.string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::istringstream lines(result.out);
  std::string access, calendars, events;
  std::getline(lines, access);
  std::getline(lines, calendars);
  std::getline(lines, events);
  EXPECT_EQ(access, "{\"access\":\"full\"}");
  EXPECT_EQ(calendars, "[{\"color\":\"\",\"id\":\"work\\/main\",\"source\":\"work\",\"title\":\"Work\"}]");
  const json listed = json::parse(events);
  ASSERT_GE(listed.size(), 1u) << events;  // two when one ended within the hour
  for (const auto& event : listed) {
    EXPECT_EQ(event["title"], "Stand-up");
    EXPECT_THAT(event["start"].get<std::string>(), ::testing::EndsWith("T09:00:00Z"));
  }
}

class CalendarOutFileTest : public CalendarProgramTest {};

TEST_F(CalendarOutFileTest, WritesThroughAFreshPartFile) {
  fs::create_directories(root_);
  const fs::path out = dir_ / "x.json";
  writeFile(out, "old contents");
  writeFile(dir_ / "x.json.part", "stale");

  RunResult result = run({"--out", out.string(), "status"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testing::slurp(out.string()), "{\"access\":\"full\"}\n");
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(dir_ / "x.json.part"));

  // A link planted at the part path is replaced, never written through.
  const fs::path victim = dir_ / "victim";
  writeFile(victim, "keep me");
  fs::create_symlink(victim, dir_ / "x.json.part");
  result = run({"--out", out.string(), "calendars"});
  EXPECT_EQ(testing::slurp(out.string()), "[]\n");
  EXPECT_EQ(testing::slurp(victim.string()), "keep me");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
}

TEST_F(CalendarOutFileTest, OldOutputIsKeptWhenThePartCannotBeWritten) {
  const fs::path out = dir_ / "y.json";
  writeFile(out, "old contents");
  writeFile(dir_ / "y.json.part" / "inside", "x");  // a folder in the part file's place
  RunResult result = run({"--out", out.string(), "status"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(testing::slurp(out.string()), "old contents");
  EXPECT_THAT(result.err, ::testing::HasSubstr(out.string() + " was not written (cannot create " + out.string() + ".part: "));

  // An output path that is a folder is left alone, and no part file stays behind.
  const fs::path folder = dir_ / "folder";
  writeFile(folder / "keep", "k");
  result = run({"--out", folder.string(), "status"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testing::slurp((folder / "keep").string()), "k");
  EXPECT_FALSE(fs::exists(dir_ / "folder.part"));
  EXPECT_THAT(result.err, ::testing::HasSubstr(folder.string() + " was not written (cannot move "));

  // A folder that does not exist.
  result = run({"--out", (dir_ / "missing" / "z.json").string(), "status"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, ::testing::AllOf(::testing::HasSubstr("/missing/z.json was not written"),
                                            ::testing::HasSubstr("No such file or directory"),
                                            ::testing::HasSubstr("a folder that exists")));

  // "--out" takes the path only as the first argument.
  result = run({"status", "--out", out.string()});
  EXPECT_EQ(result.out, "{\"access\":\"unknown\"}\n");
}

}  // namespace calendar_program_test
}  // namespace
}  // namespace orvik::calendar
