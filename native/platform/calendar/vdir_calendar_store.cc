#include "platform/calendar/vdir_calendar_store.h"

#include <libical/ical.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/base/paths.h"
#include "platform/base/system_log.h"
#include "platform/calendar/recurrence_expansion.h"

namespace platform::calendar {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;

// Properties that say when an event happens: an entry whose value libical could not read in
// one of these cannot be placed in time.
constexpr const char* kTimingProperties[] = {"DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE", "RECURRENCE-ID"};

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string normalizedAddress(std::string address) {
  address = lowerCase(trim(address));
  if (address.rfind("mailto:", 0) == 0) address.erase(0, 7);
  return address;
}

// Read in large blocks into room reserved up front: a calendar file may hold megabytes of
// attachments, which a string stream copies over and over while it grows.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::error_code ec;
  if (const auto size = fs::file_size(path, ec); !ec) text.reserve(size);
  std::vector<char> block(1 << 16);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    text.append(block.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return text;
}

bool isHidden(const fs::path& path) { return path.filename().string().starts_with("."); }

std::vector<fs::path> sortedSubdirectories(const fs::path& dir) {
  std::vector<fs::path> result;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!isHidden(it->path()) && it->is_directory(type_ec)) result.push_back(it->path());
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::string text(const char* value) { return value ? value : ""; }

icaltimetype propertyTime(icalcomponent* comp, icalproperty* prop) {
  return icalproperty_get_datetime_with_component(prop, comp);
}

std::optional<icaltimetype> firstTime(icalcomponent* comp, icalproperty_kind kind) {
  icalproperty* prop = icalcomponent_get_first_property(comp, kind);
  if (!prop) return std::nullopt;
  icaltimetype t = propertyTime(comp, prop);
  if (icaltime_is_null_time(t)) return std::nullopt;
  return t;
}

ParticipantStatus participantStatus(icalparameter_partstat value) {
  switch (value) {
    case ICAL_PARTSTAT_NEEDSACTION: return ParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED: return ParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED: return ParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE: return ParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED: return ParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED: return ParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS: return ParticipantStatus::inProcess;
    default: return ParticipantStatus::unknown;
  }
}

EventStatus eventStatus(icalproperty_status value) {
  switch (value) {
    case ICAL_STATUS_CONFIRMED: return EventStatus::confirmed;
    case ICAL_STATUS_TENTATIVE: return EventStatus::tentative;
    case ICAL_STATUS_CANCELLED: return EventStatus::canceled;
    default: return EventStatus::none;
  }
}

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// The master of a repeating event with its overrides, or a single event.
struct EventGroup {
  icalcomponent* master = nullptr;
  std::map<int64_t, icalcomponent*> overrides;  // by recurrence id
  fs::path file;                                 // where the master (or first part) was read
};

class Expander {
 public:
  Expander(const std::string& calendarId, const std::vector<std::string>& self, int64_t windowStart,
           int64_t windowEnd, std::vector<EventOccurrence>& out)
      : calendarId_(calendarId), self_(self), windowStart_(windowStart), windowEnd_(windowEnd), out_(out) {}

  // Adds the group's occurrences; adds none and returns why when its rule cannot be followed.
  std::optional<std::string> expand(const EventGroup& group) {
    pending_.clear();
    auto problem = collect(group);
    if (!problem) std::move(pending_.begin(), pending_.end(), std::back_inserter(out_));
    pending_.clear();
    return problem;
  }

 private:
  std::optional<std::string> collect(const EventGroup& group) {
    if (!group.master) {
      // Instances whose master is not in the store still show as single events.
      for (const auto& [rid, comp] : group.overrides) addSingle(comp);
      return std::nullopt;
    }
    icalcomponent* master = group.master;
    const bool repeats = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) ||
                         icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
    if (!repeats) {
      addSingle(master);
      for (const auto& [rid, comp] : group.overrides) addSingle(comp);
      return std::nullopt;
    }
    auto dtstart = firstTime(master, ICAL_DTSTART_PROPERTY);
    if (!dtstart) return std::string("a repeating event without a start");
    const int64_t duration = durationOf(master, *dtstart);

    std::set<int64_t> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
      icaltimetype t = propertyTime(master, p);
      if (!icaltime_is_null_time(t)) excluded.insert(toEpoch(t));
    }

    std::set<int64_t> starts;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
      const RuleStarts found = ruleStarts(icalproperty_get_rrule(p), *dtstart, windowStart_ - duration, windowEnd_);
      if (!found.complete) {
        return "the rule " + text(icalproperty_get_value_as_string(p)) + " finds no end within bounds";
      }
      starts.insert(found.starts.begin(), found.starts.end());
    }
    // The first instance is DTSTART itself, whether or not the rule yields it.
    starts.insert(toEpoch(*dtstart));
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
      struct icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
      icaltimetype t = !icaltime_is_null_time(rdate.time) ? rdate.time : rdate.period.start;
      if (icaltime_is_null_time(t)) continue;
      if (!t.zone && !t.is_date) t.zone = dtstart->zone;
      starts.insert(toEpoch(t));
    }

    for (int64_t s : starts) {
      if (excluded.count(s)) continue;
      if (group.overrides.count(s)) continue;  // replaced by its override below
      add(master, s, s + duration);
    }
    for (const auto& [rid, comp] : group.overrides) addSingle(comp);
    return std::nullopt;
  }

  static int64_t durationOf(icalcomponent* comp, icaltimetype start) {
    if (auto end = firstTime(comp, ICAL_DTEND_PROPERTY)) return std::max<int64_t>(0, toEpoch(*end) - toEpoch(start));
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY)) {
      return icaldurationtype_as_int(icalproperty_get_duration(p));
    }
    return start.is_date ? 86400 : 0;  // a date without end lasts the day
  }

  void addSingle(icalcomponent* comp) {
    auto dtstart = firstTime(comp, ICAL_DTSTART_PROPERTY);
    if (!dtstart) return;
    const int64_t s = toEpoch(*dtstart);
    add(comp, s, s + durationOf(comp, *dtstart));
  }

  bool overlaps(int64_t s, int64_t e) const {
    if (s >= windowEnd_) return false;
    return e > windowStart_ || (e == s && s >= windowStart_);
  }

  void add(icalcomponent* comp, int64_t s, int64_t e) {
    if (!overlaps(s, e)) return;
    EventOccurrence o;
    o.eventIdentifier = text(icalcomponent_get_uid(comp));
    o.calendarIdentifier = calendarId_;
    o.title = text(icalcomponent_get_summary(comp));
    o.start = sys_seconds(std::chrono::seconds(s));
    o.end = sys_seconds(std::chrono::seconds(e));
    auto dtstart = firstTime(comp, ICAL_DTSTART_PROPERTY);
    o.allDay = dtstart && dtstart->is_date;
    o.status = eventStatus(icalcomponent_get_status(comp));
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_URL_PROPERTY)) o.url = text(icalproperty_get_url(p));
    o.location = text(icalcomponent_get_location(comp));
    o.notes = text(icalcomponent_get_description(comp));
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_ATTENDEE_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_ATTENDEE_PROPERTY)) {
      Attendee a;
      a.address = normalizedAddress(text(icalproperty_get_attendee(p)));
      if (icalparameter* cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER)) a.name = text(icalparameter_get_cn(cn));
      if (icalparameter* ps = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER)) {
        a.status = participantStatus(icalparameter_get_partstat(ps));
      }
      a.isCurrentUser = !a.address.empty() && std::find(self_.begin(), self_.end(), a.address) != self_.end();
      o.attendees.push_back(std::move(a));
    }
    pending_.push_back(std::move(o));
  }

  const std::string& calendarId_;
  const std::vector<std::string>& self_;
  int64_t windowStart_;
  int64_t windowEnd_;
  std::vector<EventOccurrence>& out_;
  std::vector<EventOccurrence> pending_;
};

// A date or date-time whose fields name no moment. libical keeps the fields as written, and
// turning them into a moment would roll them over (month 13 into the next year). A second of
// 60 is a leap second, which the iCalendar format allows at the end of any minute.
bool impossible(const icaltimetype& t) {
  if (icaltime_is_null_time(t)) return false;
  if (t.month < 1 || t.month > 12) return true;
  if (t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year)) return true;
  if (t.is_date) return false;
  return t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60;
}

// The first timing property holding an impossible date or time, by name.
std::optional<std::string> impossibleTime(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
    std::vector<icaltimetype> times;
    switch (icalproperty_isa(p)) {
      case ICAL_DTSTART_PROPERTY:
      case ICAL_DTEND_PROPERTY:
      case ICAL_RECURRENCEID_PROPERTY:
      case ICAL_EXDATE_PROPERTY:
        times.push_back(propertyTime(event, p));
        break;
      case ICAL_RDATE_PROPERTY: {
        const struct icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        times = {rdate.time, rdate.period.start, rdate.period.end};
        break;
      }
      case ICAL_RRULE_PROPERTY:
        times.push_back(icalproperty_get_rrule(p).until);
        break;
      default:
        continue;
    }
    for (const icaltimetype& t : times) {
      if (impossible(t)) {
        return "an impossible date or time in " + text(icalproperty_get_property_name(p)) + ": " +
               text(icalproperty_get_value_as_string(p));
      }
    }
  }
  return std::nullopt;
}

// Why an event cannot be placed in time, or nothing when it can.
std::optional<std::string> unreadable(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
    const std::string error = text(icalproperty_get_xlicerror(p));
    for (const char* name : kTimingProperties) {
      if (error.find(std::string(" ") + name + " property") != std::string::npos) return error;
    }
  }
  if (!firstTime(event, ICAL_DTSTART_PROPERTY)) return std::string("an event without a start");
  return impossibleTime(event);
}

// Every event of a parsed file, whether the file holds one calendar object, a stream of them or
// a bare event.
void eventsOf(icalcomponent* component, std::vector<icalcomponent*>& out) {
  if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
    out.push_back(component);
    return;
  }
  for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
       c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(c);
    if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VCALENDAR_COMPONENT) eventsOf(c, out);
  }
}

// Hands libical the text in pieces of at most `size - 1` bytes, each ending at the latest at a
// line feed. libical's own string reader searches for the line end again for every piece, which
// takes time quadratic in the length of a long unfolded line (a base64 attachment).
struct TextSource {
  const char* at;
  const char* end;
};

char* nextPiece(char* out, size_t size, void* data) {
  auto* source = static_cast<TextSource*>(data);
  if (source->at == source->end || size < 2) return nullptr;
  const size_t room = std::min<size_t>(size - 1, static_cast<size_t>(source->end - source->at));
  const auto* newline = static_cast<const char*>(std::memchr(source->at, '\n', room));
  const size_t take = newline ? static_cast<size_t>(newline - source->at) + 1 : room;
  std::memcpy(out, source->at, take);
  out[take] = '\0';
  source->at += take;
  return out;
}

// The calendar data of a file's text, read up to its first NUL byte as C strings are.
ComponentPtr parseCalendar(const std::string& content) {
  const size_t length = std::min(content.find('\0'), content.size());
  TextSource source{content.data(), content.data() + length};
  icalparser* parser = icalparser_new();
  if (!parser) return nullptr;
  icalparser_set_gen_data(parser, &source);
  ComponentPtr root(icalparser_parse(parser, nextPiece));
  icalparser_free(parser);
  return root;
}

// To the system log and standard error; standard output belongs to the program's JSON.
void logWarning(const std::string& message) {
  if (auto sink = currentLogSink(); sink && sink->isEnabled(LogType::error)) {
    sink->write({LogType::error, "orvik-calendar", "store", message});
  }
  std::fprintf(stderr, "orvik-calendar: warning: %s\n", message.c_str());
}

}  // namespace

std::optional<Color> parseVdirColor(const std::string& raw) {
  const std::string value = trim(raw);
  if (value.size() != 7 && value.size() != 9) return std::nullopt;
  if (value[0] != '#') return std::nullopt;
  for (size_t i = 1; i < value.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return std::nullopt;
  }
  auto component = [&](size_t at) { return std::stoi(value.substr(at, 2), nullptr, 16) / 255.0; };
  return Color{component(1), component(3), component(5)};
}

VdirCalendarStore::VdirCalendarStore(std::filesystem::path root, std::vector<std::string> selfAddresses)
    : root_(std::move(root)) {
  for (auto& address : selfAddresses) {
    std::string normalized = normalizedAddress(address);
    if (!normalized.empty()) selfAddresses_.push_back(std::move(normalized));
  }
}

std::filesystem::path VdirCalendarStore::defaultRoot() {
  if (const char* dir = std::getenv("ORVIK_CALENDAR_DIR"); dir && *dir) return dir;
  return platform::applicationSupportDirectory() / "orvik" / "calendars";
}

std::vector<std::string> VdirCalendarStore::selfAddressesFromEnvironment() {
  std::vector<std::string> result;
  const char* value = std::getenv("ORVIK_CALENDAR_SELF");
  if (!value) return result;
  std::stringstream in(value);
  for (std::string piece; std::getline(in, piece, ',');) {
    if (!trim(piece).empty()) result.push_back(piece);
  }
  return result;
}

AccessState VdirCalendarStore::authorizationStatus() const {
  std::error_code ec;
  const auto status = fs::status(root_, ec);
  if (status.type() == fs::file_type::not_found) return AccessState::notDetermined;
  if (ec || status.type() != fs::file_type::directory) return AccessState::denied;
  const bool readable = ::access(root_.c_str(), R_OK | X_OK) == 0;
  const bool writable = ::access(root_.c_str(), W_OK | X_OK) == 0;
  // Reading is all this store is used for, so a read-only tree still gives full access.
  if (readable) return AccessState::fullAccess;
  if (writable) return AccessState::writeOnly;
  return AccessState::denied;
}

AccessState VdirCalendarStore::requestFullAccess() {
  std::error_code ec;
  if (fs::create_directories(root_, ec)) {
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return authorizationStatus();
}

std::vector<VdirCalendarStore::Folder> VdirCalendarStore::folders() const {
  std::vector<Folder> result;
  for (const auto& account : sortedSubdirectories(root_)) {
    for (const auto& calendar : sortedSubdirectories(account)) {
      Folder folder;
      folder.path = calendar;
      folder.info.identifier = account.filename().string() + "/" + calendar.filename().string();
      auto name = readFile(calendar / "displayname");
      folder.info.title = name ? trim(*name) : calendar.filename().string();
      folder.info.sourceTitle = account.filename().string();
      if (auto color = readFile(calendar / "color")) folder.info.color = parseVdirColor(*color);
      result.push_back(std::move(folder));
    }
  }
  return result;
}

std::vector<CalendarInfo> VdirCalendarStore::calendars() const {
  std::vector<CalendarInfo> result;
  for (auto& folder : folders()) result.push_back(std::move(folder.info));
  return result;
}

std::vector<EventOccurrence> VdirCalendarStore::events(sys_seconds start, sys_seconds end,
                                                       const std::vector<std::string>& calendarIdentifiers) const {
  std::vector<EventOccurrence> result;
  const int64_t windowStart = start.time_since_epoch().count();
  const int64_t windowEnd = end.time_since_epoch().count();
  std::vector<std::string> order;  // calendar order, for a stable sort
  for (const auto& folder : folders()) {
    const std::string& id = folder.info.identifier;
    if (std::find(calendarIdentifiers.begin(), calendarIdentifiers.end(), id) == calendarIdentifiers.end()) continue;
    order.push_back(id);

    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder.path, ec), last; !ec && it != last; it.increment(ec)) {
      std::error_code type_ec;
      if (it->path().extension() == ".ics" && !isHidden(it->path()) && it->is_regular_file(type_ec)) {
        files.push_back(it->path());
      }
    }
    std::sort(files.begin(), files.end());

    // Parsed trees stay alive until this calendar is expanded: groups point into them.
    std::vector<ComponentPtr> trees;
    std::map<std::string, EventGroup> groups;
    // One warning per file, with the first reason found.
    std::map<fs::path, std::string> problems;
    auto problem = [&](const fs::path& file, const std::string& reason) { problems.emplace(file, reason); };
    for (const auto& file : files) {
      auto content = readFile(file);
      if (!content) {
        problem(file, "it cannot be read");
        continue;
      }
      ComponentPtr tree = parseCalendar(*content);
      if (!tree) {
        problem(file, "it holds no calendar data");
        continue;
      }
      std::vector<icalcomponent*> found;
      eventsOf(tree.get(), found);
      for (size_t position = 0; position < found.size(); ++position) {
        icalcomponent* event = found[position];
        if (auto why = unreadable(event)) {
          problem(file, *why);
          continue;
        }
        // An event without a UID is an event of its own, known by its place in its file.
        const std::string uid = text(icalcomponent_get_uid(event));
        std::string key = uid.empty() ? "file:" : "uid:";
        key += uid.empty() ? file.string() + "#" + std::to_string(position) : uid;
        EventGroup& group = groups[key];
        if (group.file.empty()) group.file = file;
        if (auto rid = firstTime(event, ICAL_RECURRENCEID_PROPERTY)) {
          group.overrides[toEpoch(*rid)] = event;
        } else if (!group.master) {
          group.master = event;
          group.file = file;
        }
      }
      trees.push_back(std::move(tree));
    }
    Expander expander(id, selfAddresses_, windowStart, windowEnd, result);
    for (const auto& [key, group] : groups) {
      if (auto why = expander.expand(group)) problem(group.file, *why);
    }
    for (const auto& [file, reason] : problems) {
      logWarning("calendar file " + file.string() + ": entries that cannot be read are left out (" + reason + ")");
    }
  }
  auto rank = [&](const std::string& calendarId) {
    return std::find(order.begin(), order.end(), calendarId) - order.begin();
  };
  std::stable_sort(result.begin(), result.end(), [&](const EventOccurrence& a, const EventOccurrence& b) {
    return std::tuple(a.start, a.end, rank(a.calendarIdentifier), a.eventIdentifier) <
           std::tuple(b.start, b.end, rank(b.calendarIdentifier), b.eventIdentifier);
  });
  return result;
}

}  // namespace platform::calendar
