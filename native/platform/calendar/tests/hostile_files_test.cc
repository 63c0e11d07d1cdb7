// Calendar folders and files that would hurt the reader: files that are no regular files or
// too large, components nested far too deep, repeating events with a great many occurrences,
// and Windows zone names without a zone definition.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <tuple>

#include "platform/calendar/ical_tree.h"
#include "platform/calendar/tests/store_test_support.h"
#include "platform/calendar/vdir_calendar_store.h"
#include "platform/testing/temp_dir.h"

namespace platform::calendar {
namespace {
namespace hostile_files_test {

namespace fs = std::filesystem;
using namespace std::chrono;
using ::testing::AllOf;
using ::testing::HasSubstr;

const sys_seconds kMonday = sys_days(year(2024) / 3 / 4);

// iCalendar UTC time of a moment.
std::string utc(sys_seconds t) {
  const std::time_t v = t.time_since_epoch().count();
  std::tm f{};
  gmtime_r(&v, &f);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &f);
  return text;
}

std::string event(const std::string& uid, sys_seconds start, const std::string& more = "") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:" + utc(start) + "\r\nDURATION:PT30M\r\nSUMMARY:" + uid +
         "\r\n" + more + "END:VEVENT\r\n";
}

std::string calendarObject(const std::string& inside) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//orvik tests//EN\r\n" + inside + "END:VCALENDAR\r\n";
}

void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file that claims `bytes` without taking the room.
void writeSparse(const fs::path& path, off_t bytes) {
  writeFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), bytes), 0);
}

std::vector<std::string> uids(const std::vector<EventOccurrence>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.details().eventIdentifier);
  return out;
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);  // floating times read as UTC
    tzset();
  }

  std::vector<std::string> warnings() const { return warnings_.messages(); }

  std::vector<EventOccurrence> week(const VdirCalendarStore& store, const std::vector<std::string>& ids,
                                    const EventSelection& selection = {}) {
    return store.events(kMonday, kMonday + days(7), ids, selection);
  }

  ::platform::testing::TempDir tempDir_{"orvik-calendar-hostile"};
  fs::path root_ = tempDir_.path();
  testing::CapturedWarnings warnings_;
};

TEST_F(HostileFiles, FolderFilesThatAreNoShortRegularFilesAreLeftAside) {
  struct Case {
    std::string calendar;
    std::function<void(const fs::path&)> make;  // makes a "displayname" or "color" file
    std::string reason;                         // of the warning; empty: read as written
  };
  const fs::path elsewhere = root_ / "elsewhere";  // an account without calendars
  writeFile(elsewhere / "displayname", "Linked\n");
  writeFile(elsewhere / "color", "#00ff00\n");
  const std::vector<Case> cases = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "it is not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "it is not a regular file"},
      {"sparse", [](const fs::path& p) { writeSparse(p, off_t{40} << 30); }, "it is larger than 64 KiB"},
      {"large", [](const fs::path& p) { writeFile(p, std::string((64 << 10) + 1, '#')); }, "it is larger than 64 KiB"},
      {"linked", [&](const fs::path& p) { fs::create_symlink(elsewhere / p.filename(), p); }, ""},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    const fs::path folder = root_ / "a" / c.calendar;
    fs::create_directories(folder);
    c.make(folder / "displayname");
    c.make(folder / "color");
    writeFile(folder / "e.ics", calendarObject(event(c.calendar, kMonday + hours(9))));
    ids.push_back("a/" + c.calendar);
  }

  VdirCalendarStore store(root_, {});
  const auto calendars = store.calendars();
  ASSERT_EQ(calendars.size(), cases.size());
  EXPECT_THAT(uids(week(store, ids)), ::testing::UnorderedElementsAre("fifo", "device", "folder", "sparse", "large",
                                                                       "linked"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto& calendar = *std::find_if(calendars.begin(), calendars.end(),
                                         [&](const CalendarInfo& info) { return info.identifier == "a/" + c.calendar; });
    if (c.reason.empty()) {
      EXPECT_EQ(calendar.title, "Linked");
      ASSERT_TRUE(calendar.color.has_value());
      EXPECT_EQ(calendar.color->green, 1.0);
    } else {
      EXPECT_EQ(calendar.title, c.calendar);
      EXPECT_FALSE(calendar.color.has_value()) << c.calendar;
    }
  }
  // One warning per file, though both the calendar list and the events read the folders.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    if (c.reason.empty()) continue;
    for (const char* file : {"displayname", "color"}) {
      expected.push_back("calendar file " + (root_ / "a" / c.calendar / file).string() + ": not read (" + c.reason + ")");
    }
  }
  EXPECT_THAT(warnings(), ::testing::UnorderedElementsAreArray(expected));
}

TEST_F(HostileFiles, CalendarFilesBeyondTheBoundAreLeftOutWithAWarning) {
  const fs::path folder = root_ / "a" / "c";
  writeFile(folder / "good.ics", calendarObject(event("good", kMonday + hours(9))));
  writeSparse(folder / "claims-40-gib.ics", off_t{40} << 30);
  writeSparse(folder / "at-bound.ics", off_t{64} << 20);  // read, but its first byte is a NUL
  writeSparse(folder / "over-bound.ics", (off_t{64} << 20) + 1);
  ASSERT_EQ(::mkfifo((folder / "fifo.ics").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "zero.ics");

  VdirCalendarStore store(root_, {});
  EXPECT_EQ(uids(week(store, {"a/c"})), std::vector<std::string>{"good"});
  EXPECT_THAT(warnings(), ::testing::UnorderedElementsAre(
                              AllOf(HasSubstr("/claims-40-gib.ics: "), HasSubstr("(it is larger than 64 MiB)")),
                              AllOf(HasSubstr("/over-bound.ics: "), HasSubstr("(it is larger than 64 MiB)")),
                              AllOf(HasSubstr("/at-bound.ics: "), HasSubstr("(it holds no calendar data)"))));
}

// Depth of a parsed tree, measured without recursion.
std::size_t treeDepth(icalcomponent* root) {
  std::size_t deepest = 0;
  std::vector<std::pair<icalcomponent*, std::size_t>> open{{root, 1}};
  while (!open.empty()) {
    const auto [component, depth] = open.back();
    open.pop_back();
    deepest = std::max(deepest, depth);
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
      open.emplace_back(c, depth + 1);
    }
  }
  return deepest;
}

std::string nested(int levels, const std::string& begin, const std::string& end, const std::string& lineEnd,
                   const std::string& inside) {
  std::string text = "BEGIN:VCALENDAR" + lineEnd;
  for (int i = 0; i < levels; ++i) text += begin + lineEnd;
  text += inside;
  for (int i = 0; i < levels; ++i) text += end + lineEnd;
  return text + "END:VCALENDAR" + lineEnd;
}

TEST(NestingBound, NeverCountsShallowerThanTheParserNests) {
  // Ways of writing BEGIN and END lines, strange ones among them: the bound must hold for
  // whatever the parser reads as a component.
  struct Spelling {
    std::string name, begin, end, lineEnd;
    bool exact;  // counted exactly as the parser nests
  };
  const std::vector<Spelling> spellings = {
      {"crlf", "BEGIN:X-A", "END:X-A", "\r\n", true},
      {"lf", "BEGIN:X-A", "END:X-A", "\n", true},
      {"lower case", "begin:x-a", "end:x-a", "\r\n", true},
      {"calendar objects", "BEGIN:VCALENDAR", "END:VCALENDAR", "\r\n", true},
      {"parameters", "BEGIN;X=\"a:b\":X-A", "END;X=1:X-A", "\r\n", true},
      {"folded name", "BEG\r\n IN:X-A", "E\r\n\tND:X-A", "\r\n", true},
      {"folded after name", "BEGIN\r\n :X-A", "END:X-A", "\r\n", true},
      {"blank lines", "\r\nBEGIN:X-A", "END:X-A", "\r\n", true},
      {"folded blank line", "\r\n BEGIN:X-A", "END:X-A", "\r\n", true},
      {"space before colon", "BEGIN :X-A", "END :X-A", "\r\n", false},
      {"white space before colon", "BEGIN\t\v\f :X-A", "END:X-A", "\r\n", false},
      {"long white space", "BEGIN" + std::string(300, ' ') + ":X-A", "END:X-A", "\r\n", false},
      {"space inside", "BE GIN:X-A", "E ND:X-A", "\r\n", false},
      {"carriage return inside", "BEG\rIN:X-A", "E\rND:X-A", "\r\n", false},
      {"ends of other names", "BEGIN:X-A", "END:X-OTHER", "\r\n", true},
      {"empty names", "BEGIN:", "END:", "\r\n", true},
      {"no ends", "BEGIN:X-A", "X-B:1", "\r\n", false},
      {"carriage returns only", "BEGIN:X-A", "END:X-A", "\r", false},
  };
  const std::string inside = "BEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\n";
  for (const auto& s : spellings) {
    const std::string text = nested(20, s.begin, s.end, s.lineEnd, inside);
    const ParsedCalendar whole = parseCalendar(text, std::size_t{1} << 30);
    ASSERT_FALSE(whole.tooDeep) << s.name;
    const std::size_t depth = whole.root ? treeDepth(whole.root.get()) : 0;
    if (depth > 1) {
      EXPECT_TRUE(parseCalendar(text, depth - 1).tooDeep) << s.name << ", depth " << depth;
    }
    if (s.exact) {
      EXPECT_EQ(depth, 22u) << s.name;
      EXPECT_FALSE(parseCalendar(text, depth).tooDeep) << s.name;
    }
  }
}

TEST_F(HostileFiles, FilesNestedTooDeepAreLeftOutWithAWarning) {
  const fs::path folder = root_ / "a" / "c";
  const std::string inner = event("inner", kMonday + hours(9));
  // The deepest accepted: calendar objects and the event inside them make 256 levels.
  writeFile(folder / "at-bound.ics", nested(kMaxComponentDepth - 2, "BEGIN:VCALENDAR", "END:VCALENDAR", "\r\n", inner));
  writeFile(folder / "over-bound.ics",
            nested(kMaxComponentDepth - 1, "BEGIN:VCALENDAR", "END:VCALENDAR", "\r\n", event("over", kMonday)));
  writeFile(folder / "calendars.ics", nested(150000, "BEGIN:VCALENDAR", "END:VCALENDAR", "\r\n", event("deep", kMonday)));
  writeFile(folder / "x-components.ics",
            nested(330000, "BEGIN:X-NESTED", "END:X-NESTED", "\r\n", "") +
                calendarObject(event("beside", kMonday + hours(10))));
  writeFile(folder / "plain.ics", calendarObject(event("plain", kMonday + hours(11))));

  VdirCalendarStore store(root_, {});
  EXPECT_EQ(uids(week(store, {"a/c"})), (std::vector<std::string>{"inner", "plain"}));
  const std::string why = ": entries that cannot be read are left out (its components nest deeper than 256 levels)";
  EXPECT_THAT(warnings(), ::testing::UnorderedElementsAre(HasSubstr("/over-bound.ics" + why),
                                                           HasSubstr("/calendars.ics" + why),
                                                           HasSubstr("/x-components.ics" + why)));
}

TEST(DeepTrees, AreWalkedAndFreedWithoutRecursion) {
  // Deeper than any stack holds one frame per level; trees read from files never get here.
  constexpr int kLevels = 400000;
  ComponentPtr root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent* bottom = root.get();
  for (int i = 0; i < kLevels; ++i) {
    icalcomponent* child = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_component(bottom, child);
    bottom = child;
  }
  icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  icalcomponent_add_component(bottom, event);
  icalcomponent_add_component(bottom, icalcomponent_new_x("X-OTHER"));
  icalcomponent_add_component(root.get(), icalcomponent_new(ICAL_VEVENT_COMPONENT));
  // In document order: the nested event comes before the later sibling.
  const auto events = eventsOf(root.get());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], event);
  EXPECT_EQ(allComponents(root.get()).size(), static_cast<std::size_t>(kLevels) + 4);
}

TEST_F(HostileFiles, WindowsZoneNamesWithoutADefinitionAreLookedUp) {
  struct Case {
    std::string tzid;
    std::string local;  // wall-clock start
    sys_seconds start;
  };
  const sys_days march8 = sys_days(year(2024) / 3 / 8), july8 = sys_days(year(2024) / 7 / 8);
  const std::vector<Case> cases = {
      {"W. Europe Standard Time", "20240308T090000", march8 + hours(8)},
      {"W. Europe Standard Time", "20240708T090000", july8 + hours(7)},
      {"Eastern Standard Time", "20240308T090000", march8 + hours(14)},  // daylight saving from the 10th
      {"Eastern Standard Time", "20240708T090000", july8 + hours(13)},
      {"AUS Eastern Standard Time", "20240308T090000", march8 - hours(2)},
      {"AUS Eastern Standard Time", "20240708T090000", july8 - hours(1)},
      {"Tokyo Standard Time", "20240308T090000", march8},
      {"India Standard Time", "20240308T090000", march8 + hours(3) + minutes(30)},
      {"UTC", "20240308T090000", march8 + hours(9)},
      {"Europe/Berlin", "20240308T090000", march8 + hours(8)},
      // Unknown names read as local time, with one warning for all their uses.
      {"Nowhere Standard Time", "20240308T090000", march8 + hours(9)},
      {"Nowhere Standard Time", "20240708T090000", july8 + hours(9)},
  };
  std::string events;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string when = ";TZID=" + cases[i].tzid + ":" + cases[i].local;
    events += "BEGIN:VEVENT\r\nUID:e" + std::to_string(i) + "\r\nDTSTART" + when + "\r\nDTEND" + when +
              "\r\nSUMMARY:" + cases[i].tzid + "\r\nEND:VEVENT\r\n";
  }
  const fs::path folder = root_ / "a" / "c";
  writeFile(folder / "exchange.ics", calendarObject(events));
  // A Windows name the file defines itself keeps that definition.
  writeFile(folder / "defined.ics",
            calendarObject("BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\nBEGIN:STANDARD\r\n"
                           "DTSTART:16010101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\n"
                           "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:defined\r\n"
                           "DTSTART;TZID=W. Europe Standard Time:20240308T090000\r\nSUMMARY:defined\r\nEND:VEVENT\r\n"));

  VdirCalendarStore store(root_, {});
  const auto found = store.events(march8 - days(1), july8 + days(2), {"a/c"});
  std::map<std::string, sys_seconds> starts;
  for (const auto& e : found) starts[e.details().eventIdentifier] = e.start;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(starts["e" + std::to_string(i)], cases[i].start) << cases[i].tzid << " " << cases[i].local;
  }
  EXPECT_EQ(starts["defined"], march8 + hours(6));
  EXPECT_THAT(warnings(), ::testing::ElementsAre(AllOf(HasSubstr("/exchange.ics: "),
                                                       HasSubstr("\"Nowhere Standard Time\" is not known"))));
}

TEST_F(HostileFiles, ARepeatingEventStopsAtTheLimitAndSharesItsDetails) {
  // Every second since days before the window, with long notes, many attendees and many
  // properties of its own; in zones on both sides of UTC and with a count.
  const std::vector<std::string> starts = {
      "DTSTART:20240301T000000Z\r\nRRULE:FREQ=SECONDLY",
      "DTSTART:20240301T000000\r\nRRULE:FREQ=SECONDLY",
      "DTSTART;TZID=Europe/Berlin:20240301T000000\r\nRRULE:FREQ=SECONDLY",
      "DTSTART;TZID=Asia/Kolkata:20240301T000000\r\nRRULE:FREQ=SECONDLY",
      "DTSTART;TZID=Pacific/Kiritimati:20240301T000000\r\nRRULE:FREQ=SECONDLY",
      "DTSTART;TZID=Pacific/Pago_Pago:20240301T000000\r\nRRULE:FREQ=SECONDLY",
      "DTSTART:20240301T000000Z\r\nRRULE:FREQ=SECONDLY;COUNT=500000",
      "DTSTART;TZID=Asia/Kolkata:20240301T000000\r\nRRULE:FREQ=SECONDLY;COUNT=500000",
  };
  std::string more = "DURATION:PT30M\r\nDESCRIPTION:" + std::string(64 << 10, 'n') + "\r\n";
  for (int i = 0; i < 100; ++i) more += "ATTENDEE;CN=P" + std::to_string(i) + ":mailto:p" + std::to_string(i) + "@x\r\n";
  for (int i = 0; i < 4000; ++i) more += "X-EXTRA-" + std::to_string(i) + ":value\r\n";
  for (const auto& start : starts) {
    writeFile(root_ / "a" / "c" / "e.ics",
              calendarObject("BEGIN:VEVENT\r\nUID:often\r\n" + start + "\r\n" + more + "END:VEVENT\r\n"));
    VdirCalendarStore store(root_, {});
    EventSelection selection;
    selection.limit = 200;
    const sys_seconds from = kMonday + hours(9);
    const auto found = store.events(from, from + hours(13), {"a/c"}, selection);
    ASSERT_EQ(found.size(), 200u) << start;
    // The occurrence that ends right at the window start is the only earlier one.
    EXPECT_EQ(found.front().start, from - minutes(30) + seconds(1)) << start;
    for (std::size_t i = 1; i < found.size(); ++i) {
      EXPECT_EQ(found[i].start - found[i - 1].start, seconds(1));
      EXPECT_EQ(found[i].event.get(), found[0].event.get());
    }
    EXPECT_EQ(found[0].details().notes.size(), std::size_t{64} << 10);
    EXPECT_EQ(found[0].details().attendees.size(), 100u);
  }
}

// Repeating events of every kind, cancelled and all-day ones, changed and excluded instances,
// and ties in start, end and identifier across calendars, drawn at random.
std::string randomEvents(std::mt19937& random, const std::string& prefix, sys_seconds windowStart) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string out;
  const int count = 2 + pick(7);
  for (int i = 0; i < count; ++i) {
    const std::string uid = pick(4) == 0 ? "" : (pick(3) == 0 ? "shared" : prefix) + std::to_string(i);
    const sys_seconds start = windowStart + minutes(15 * (pick(56) - 8)) + seconds(pick(3) == 0 ? 0 : pick(40));
    const int length = std::vector<int>{0, 60, 1800, 3600}[static_cast<std::size_t>(pick(4))];
    std::string lines = "BEGIN:VEVENT\r\n" + (uid.empty() ? "" : "UID:" + uid + "\r\n") + "SUMMARY:" + prefix +
                        std::to_string(i) + "\r\n";
    if (pick(10) == 0) {
      lines += "DTSTART;VALUE=DATE:" + utc(start).substr(0, 8) + "\r\n";
    } else {
      lines += "DTSTART:" + utc(start) + "\r\nDURATION:PT" + std::to_string(length) + "S\r\n";
    }
    if (pick(7) == 0) lines += "STATUS:CANCELLED\r\n";
    const int kind = pick(6);
    const std::vector<std::string> rules = {"", "FREQ=SECONDLY;INTERVAL=7", "FREQ=MINUTELY;INTERVAL=3;COUNT=90",
                                            "FREQ=HOURLY", "FREQ=DAILY", "FREQ=MINUTELY;BYSECOND=0,20"};
    const std::vector<int> steps = {0, 7, 180, 3600, 86400, 20};
    if (kind > 0 && !uid.empty()) {
      lines += "RRULE:" + rules[static_cast<std::size_t>(kind)] + "\r\n";
      const int step = steps[static_cast<std::size_t>(kind)];
      if (pick(2) == 0) lines += "EXDATE:" + utc(start + seconds(step * (1 + pick(5)))) + "\r\n";
      if (pick(2) == 0) lines += "RDATE:" + utc(start + seconds(pick(4000))) + "\r\n";
      out += lines + "END:VEVENT\r\n";
      // Changed instances: moved (also onto the start of another instance), cancelled or stretched.
      for (int c = pick(3); c > 0; --c) {
        const sys_seconds original = start + seconds(step * pick(6));
        const seconds moved(pick(2) == 0 ? step * pick(3) : 600 * pick(3));
        out += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nRECURRENCE-ID:" + utc(original) + "\r\nDTSTART:" +
               utc(original + moved) + "\r\nDURATION:PT" + std::to_string(60 * pick(90)) +
               "S\r\nSUMMARY:changed\r\n" + (pick(3) == 0 ? "STATUS:CANCELLED\r\n" : "") + "END:VEVENT\r\n";
      }
      continue;
    }
    out += lines + "END:VEVENT\r\n";
  }
  return out;
}

TEST_F(HostileFiles, TheLimitKeepsTheFirstOccurrencesOfAllEvents) {
  const sys_seconds from = kMonday + hours(10);
  const sys_seconds to = from + hours(13);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    fs::remove_all(root_ / "a");
    const std::vector<std::string> ids = {"a/c0", "a/c1", "a/c2"};
    for (const auto& id : ids) {
      for (int file = 0; file < 2; ++file) {
        writeFile(root_ / id / ("f" + std::to_string(file) + ".ics"),
                  calendarObject(randomEvents(random, id.substr(2) + "f" + std::to_string(file) + "e", from)));
      }
    }
    // An instance moved onto the window's first start, shorter than the instance there: with
    // one occurrence kept, it has to be the moved one.
    writeFile(root_ / "a/c1/tie.ics",
              calendarObject(event("tie", from, "RRULE:FREQ=HOURLY\r\n") +
                             "BEGIN:VEVENT\r\nUID:tie\r\nRECURRENCE-ID:" + utc(from + hours(1)) + "\r\nDTSTART:" +
                             utc(from) + "\r\nDURATION:PT10M\r\nSUMMARY:moved\r\nEND:VEVENT\r\n"));
    VdirCalendarStore store(root_, {});
    using Listed = std::tuple<sys_seconds, sys_seconds, std::string, std::string, std::string>;
    auto listed = [](const EventOccurrence& e) {
      return Listed(e.start, e.end, e.details().calendarIdentifier, e.details().eventIdentifier, e.details().title);
    };
    std::vector<Listed> all;
    for (const auto& e : store.events(from, to, ids)) {
      if (!e.details().allDay && e.details().status != EventStatus::canceled) all.push_back(listed(e));
    }
    for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{37}, std::size_t{200}}) {
      EventSelection selection;
      selection.timedOnly = true;
      selection.withoutCanceled = true;
      selection.limit = limit;
      std::vector<Listed> kept;
      for (const auto& e : store.events(from, to, ids, selection)) kept.push_back(listed(e));
      const std::vector<Listed> expected(all.begin(), all.begin() + static_cast<long>(std::min(limit, all.size())));
      EXPECT_EQ(kept, expected) << "seed " << seed << ", limit " << limit << ", of " << all.size();
    }
  }
}

}  // namespace hostile_files_test
}  // namespace
}  // namespace platform::calendar
