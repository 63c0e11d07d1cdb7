#include "platform/calendar/vdir_calendar_store.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/base/paths.h"
#include "platform/base/system_log.h"
#include "platform/calendar/ical_tree.h"
#include "platform/calendar/recurrence_expansion.h"
#include "platform/calendar/time_zone_names.h"
#include "platform/calendar/wall_clock.h"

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

// Bounds on what one file of the store may take. A calendar file of 64 MiB is far beyond any
// real one (attachments included) and still reads into memory at once; a folder's
// "displayname" and "color" hold one short line.
constexpr std::size_t kMaxCalendarFileBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxFolderFileBytes = std::size_t{64} << 10;

std::string byteCount(std::size_t bytes) {
  if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

struct StoreFile {
  std::optional<std::string> text;
  std::string problem;  // why there is no text; empty when the file does not exist
};

// The text of a regular file of at most `maxBytes`. Nothing else is opened for reading: a FIFO
// would block the read for good and a device may never end.
StoreFile readStoreFile(const fs::path& path, std::size_t maxBytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {std::nullopt, errno == ENOENT ? "" : "it cannot be read"};
  if (!S_ISREG(info.st_mode)) return {std::nullopt, "it is not a regular file"};
  const std::string tooLarge = "it is larger than " + byteCount(maxBytes);
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return {std::nullopt, tooLarge};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {std::nullopt, "it cannot be read"};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // It may have been replaced since it was looked at.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return {std::nullopt, "it is not a regular file"};
  // In pieces, to one byte past the bound: the file may grow while it is read.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string text;
  text.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), maxBytes) + kPiece);
  for (;;) {
    const std::size_t at = text.size();
    const std::size_t want = std::min(kPiece, maxBytes + 1 - at);
    text.resize(at + want);
    const ssize_t got = ::read(fd, text.data() + at, want);
    text.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {std::nullopt, "it cannot be read"};
    if (got == 0) return {std::move(text), ""};
    if (text.size() > maxBytes) return {std::nullopt, tooLarge};
  }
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

// The value of a date or date-time property, its zone the shared one of its definition when
// `zones` is given.
icaltimetype propertyTime(icalcomponent* comp, icalproperty* prop, SharedZones* zones = nullptr) {
  icaltimetype t = icalproperty_get_datetime_with_component(prop, comp);
  if (zones && t.zone) t.zone = zones->shared(const_cast<icaltimezone*>(t.zone));
  return t;
}

// The zone that a TZID parameter of `prop` names; null without one. libical reads the zone of
// DTSTART and such itself, not that of RDATE values.
icaltimezone* zoneOf(icalcomponent* comp, icalproperty* prop, SharedZones& zones) {
  icalparameter* tzid = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
  const char* name = tzid ? icalparameter_get_tzid(tzid) : nullptr;
  return name ? zones.shared(zoneNamed(comp, name)) : nullptr;
}

std::optional<icaltimetype> firstTime(icalcomponent* comp, icalproperty_kind kind, SharedZones* zones = nullptr) {
  icalproperty* prop = icalcomponent_get_first_property(comp, kind);
  if (!prop) return std::nullopt;
  icaltimetype t = propertyTime(comp, prop, zones);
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

// The master of a repeating event with its overrides, or a single event.
struct EventGroup {
  icalcomponent* master = nullptr;
  // Changed instances in the order read, with the recurrence id of the instance each replaces.
  std::vector<std::pair<icaltimetype, icalcomponent*>> overrides;
  fs::path file;  // where the master (or first part) was read
};

// Whether an occurrence from `s` to `e` falls in [windowStart, windowEnd); one without length
// counts at its start.
bool overlaps(int64_t s, int64_t e, int64_t windowStart, int64_t windowEnd) {
  if (s >= windowEnd) return false;
  return e > windowStart || (e == s && s >= windowStart);
}

// How long each occurrence of an event lasts: nominal days (a calendar day, 23 or 25 hours
// across a clock change), then exact seconds.
struct Length {
  int64_t days = 0;
  int64_t seconds = 0;
};

Length lengthOf(const icaldurationtype& d) {
  if (d.is_neg) return {};
  return {int64_t{d.weeks} * 7 + d.days, int64_t{d.hours} * 3600 + int64_t{d.minutes} * 60 + d.seconds};
}

// DTEND gives an exact length (nominal days between dates), DURATION a nominal one.
Length lengthOf(icalcomponent* comp, const icaltimetype& start, const WallClock& clock, SharedZones& zones) {
  if (auto end = firstTime(comp, ICAL_DTEND_PROPERTY, &zones)) {
    if (start.is_date && end->is_date) {
      return {std::max<int64_t>(0, floorDiv(wallSecondsOf(*end) - wallSecondsOf(start), kSecondsPerDay)), 0};
    }
    return {0, std::max<int64_t>(0, momentOf(*end, clock) - clock.moment(wallSecondsOf(start)))};
  }
  if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY)) {
    return lengthOf(icalproperty_get_duration(p));
  }
  return {start.is_date ? 1 : 0, 0};  // a date without an end lasts the day
}

// The end of an occurrence that starts at wall-clock `wall` on `clock`, which is `moment`.
int64_t endOf(const Length& length, const WallClock& clock, int64_t wall, int64_t moment) {
  const int64_t end = (length.days ? clock.moment(wall + length.days * kSecondsPerDay) : moment) + length.seconds;
  return std::max(end, moment);
}

// The occurrences of one repeating event that overlap the window, each start once with the
// end it was first offered with (DTSTART, then RDATE, then the rules): the first `limit` of them
// by start. Starts that an exclusion or a changed instance takes away are left out before they
// count.
class Occurrences {
 public:
  // Nothing offered before `from` with the event's own length reaches into the window.
  Occurrences(int64_t windowStart, int64_t windowEnd, int64_t from, std::size_t limit,
              const std::set<int64_t>& excluded, const std::map<int64_t, icalcomponent*>& replaced)
      : windowStart_(windowStart), windowEnd_(windowEnd), from_(from), limit_(limit), excluded_(excluded),
        replaced_(replaced) {}

  bool full() const { return kept_.size() >= limit_; }
  int64_t lastStart() const { return kept_.rbegin()->first; }
  const std::map<int64_t, int64_t>& kept() const { return kept_; }

  void offer(int64_t start, int64_t end) {
    // A start offered again keeps its first end, also when that one missed the window.
    if (start >= from_ && start < windowEnd_ && !seen_.insert(start).second) return;
    if (excluded_.count(start) || replaced_.count(start)) return;
    if (!overlaps(start, end, windowStart_, windowEnd_)) return;
    kept_.emplace(start, end);
    if (kept_.size() > limit_) kept_.erase(std::prev(kept_.end()));
  }

 private:
  int64_t windowStart_, windowEnd_, from_;
  std::size_t limit_;
  const std::set<int64_t>& excluded_;
  const std::map<int64_t, icalcomponent*>& replaced_;
  std::set<int64_t> seen_;           // starts offered that may reach into the window
  std::map<int64_t, int64_t> kept_;  // start, end
};

// Follows one rule of an event from its DTSTART to the end of the window (or to where no later
// start can be among those kept); false when the event's steps run out first.
bool followRule(const RecurrenceRule& rule, const icaltimetype& until, const icaltimetype& dtstart,
                const WallClock& clock, const Length& length, int64_t from, int64_t windowEnd,
                Occurrences& occurrences, int64_t& steps) {
  RuleIterator starts(rule, wallSecondsOf(dtstart), dtstart.is_date != 0, steps);
  // No wall-clock time before this reads as a moment at or after `from`.
  starts.skipTo(from + std::min(clock.offsetAt(from - kSecondsPerDay), clock.offsetAt(from + kSecondsPerDay)));
  // The latest wall-clock time that may read as a moment before `moment`.
  auto wallBefore = [&](int64_t moment) {
    return moment + std::max(clock.offsetAt(moment - kSecondsPerDay), clock.offsetAt(moment + kSecondsPerDay));
  };
  int64_t horizon = wallBefore(windowEnd);
  std::optional<int64_t> untilDay, untilMoment;
  if (!icaltime_is_null_time(until)) {
    if (until.is_date) {
      untilDay = floorDiv(wallSecondsOf(until), kSecondsPerDay);  // the whole day
      horizon = std::min(horizon, (*untilDay + 1) * kSecondsPerDay);
    } else {
      untilMoment = momentOf(until, clock);
      horizon = std::min(horizon, wallBefore(*untilMoment));
    }
  }
  starts.stopAfter(horizon);
  for (;;) {
    const RuleIterator::Next next = starts.next();
    if (next.status == RuleIterator::Status::outOfSteps) return false;
    if (next.status == RuleIterator::Status::end) return true;
    if (untilDay && floorDiv(next.wall, kSecondsPerDay) > *untilDay) return true;
    const WallClock::Reading reading = clock.read(next.wall);
    if (untilMoment && reading.moment > *untilMoment) {
      if (reading.earliestAfter > *untilMoment) return true;
      continue;  // a time in a skipped hour, read later than the times after it
    }
    if (reading.earliestAfter >= windowEnd) return true;
    if (occurrences.full() && reading.earliestAfter >= occurrences.lastStart()) return true;
    occurrences.offer(reading.moment, endOf(length, clock, next.wall, reading.moment));
  }
}

class Expander {
 public:
  Expander(const std::string& calendarId, const std::vector<std::string>& self, int64_t windowStart,
           int64_t windowEnd, const EventSelection& selection, SharedZones& zones)
      : calendarId_(calendarId), self_(self), windowStart_(windowStart), windowEnd_(windowEnd), selection_(selection),
        zones_(zones) {}

  // Adds the group's occurrences that the selection keeps, the first `limit` of them by start;
  // when the master's rule cannot be followed, adds only the changed instances and returns why.
  std::optional<std::string> expand(const EventGroup& group, std::vector<EventOccurrence>& out) {
    pending_.clear();
    auto problem = collect(group);
    // Only the group's first `limit` can be among the first `limit` of all groups. Within a
    // group every occurrence has the same calendar and identifier, so start and end order it
    // as the final sort will.
    if (pending_.size() > selection_.limit) {
      std::stable_sort(pending_.begin(), pending_.end(), [](const EventOccurrence& a, const EventOccurrence& b) {
        return std::tie(a.start, a.end) < std::tie(b.start, b.end);
      });
      pending_.resize(selection_.limit);
    }
    std::move(pending_.begin(), pending_.end(), std::back_inserter(out));
    pending_.clear();
    return problem;
  }

 private:
  std::optional<std::string> collect(const EventGroup& group) {
    icalcomponent* master = group.master;
    const bool repeats = master && (icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) ||
                                    icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY));
    auto dtstart = master ? firstTime(master, ICAL_DTSTART_PROPERTY, &zones_) : std::nullopt;
    if (repeats && !dtstart) return std::string("a repeating event without a start");
    // Recurrence ids in floating time are read in the zone of the event they belong to.
    const WallClock clock = dtstart ? WallClock::of(*dtstart) : WallClock::local();
    std::map<int64_t, icalcomponent*> replaced;  // changed instances by the start they replace
    for (const auto& [rid, comp] : group.overrides) replaced[momentOf(rid, clock)] = comp;
    std::optional<std::string> problem;
    if (master && !repeats) {
      addSingle(master);
    } else if (master) {
      // What the selection leaves out is not expanded at all, nor warned about.
      if (auto details = keptDetails(master)) problem = expandMaster(master, *dtstart, clock, details, replaced);
    }
    // Changed instances show also where the rule no longer yields the instance (excluded, or
    // past UNTIL or COUNT), where the rule cannot be followed, and where no master is in the
    // store.
    for (const auto& [moment, comp] : replaced) addSingle(comp);
    return problem;
  }

  std::optional<std::string> expandMaster(icalcomponent* master, const icaltimetype& dtstart, const WallClock& clock,
                                          const std::shared_ptr<const EventDetails>& details,
                                          const std::map<int64_t, icalcomponent*>& replaced) {
    const Length length = lengthOf(master, dtstart, clock, zones_);
    std::set<int64_t> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
      icaltimetype t = propertyTime(master, p, &zones_);
      if (!icaltime_is_null_time(t)) excluded.insert(momentOf(t, clock));
    }
    // Nothing that starts before `from` with the event's length reaches into the window.
    const int64_t longest = length.days * kSecondsPerDay + length.seconds + (length.days ? kSecondsPerDay : 0);
    const int64_t from = windowStart_ - longest;
    Occurrences occurrences(windowStart_, windowEnd_, from, selection_.limit, excluded, replaced);
    // The first instance is DTSTART itself, whether or not the rule yields it.
    const int64_t dtstartWall = wallSecondsOf(dtstart);
    const int64_t dtstartMoment = clock.moment(dtstartWall);
    occurrences.offer(dtstartMoment, endOf(length, clock, dtstartWall, dtstartMoment));
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
      const struct icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
      const bool period = icaltime_is_null_time(rdate.time);
      icaltimetype start = period ? rdate.period.start : rdate.time;
      if (icaltime_is_null_time(start)) continue;
      icaltimezone* zone = zoneOf(master, p, zones_);
      if (zone && !start.is_date) start.zone = zone;
      const WallClock startClock = WallClock::of(start, clock);
      const int64_t wall = wallSecondsOf(start);
      const int64_t moment = startClock.moment(wall);
      int64_t end = endOf(length, startClock, wall, moment);
      if (period && !icaltime_is_null_time(rdate.period.end)) {
        icaltimetype periodEnd = rdate.period.end;
        if (zone && !periodEnd.is_date) periodEnd.zone = zone;
        end = std::max(moment, momentOf(periodEnd, startClock));
      } else if (period) {
        end = endOf(lengthOf(rdate.period.duration), startClock, wall, moment);
      }
      occurrences.offer(moment, end);
    }
    int64_t steps = 0;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
      const icalrecurrencetype value = icalproperty_get_rrule(p);
      const std::string written = "the rule " + text(icalproperty_get_value_as_string(p));
      const auto rule = recurrenceRuleOf(value);
      if (!rule) return written + " cannot be followed";
      if (dtstart.is_date && rule->frequency < Frequency::daily) {
        return written + " repeats within a day, but the event has dates only";
      }
      if (!followRule(*rule, value.until, dtstart, clock, length, from, windowEnd_, occurrences, steps)) {
        return written + " finds no end within bounds";
      }
    }
    for (const auto& [start, end] : occurrences.kept()) add(details, start, end);
    return std::nullopt;
  }

  void addSingle(icalcomponent* comp) {
    auto dtstart = firstTime(comp, ICAL_DTSTART_PROPERTY, &zones_);
    if (!dtstart) return;
    const WallClock clock = WallClock::of(*dtstart);
    const int64_t wall = wallSecondsOf(*dtstart);
    const int64_t s = clock.moment(wall);
    const int64_t e = endOf(lengthOf(comp, *dtstart, clock, zones_), clock, wall, s);
    if (!overlaps(s, e, windowStart_, windowEnd_)) return;
    if (auto details = keptDetails(comp)) add(details, s, e);
  }

  void add(const std::shared_ptr<const EventDetails>& details, int64_t s, int64_t e) {
    pending_.push_back({sys_seconds(std::chrono::seconds(s)), sys_seconds(std::chrono::seconds(e)), details});
  }

  // What the occurrences of `comp` share, read in one pass over its properties; null when the
  // selection leaves them out.
  std::shared_ptr<const EventDetails> keptDetails(icalcomponent* comp) const {
    auto details = std::make_shared<EventDetails>();
    details->calendarIdentifier = calendarId_;
    icalproperty *uid = nullptr, *summary = nullptr, *dtstart = nullptr, *status = nullptr, *url = nullptr,
                 *location = nullptr, *description = nullptr;
    std::vector<icalproperty*> attendees;
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(comp, ICAL_ANY_PROPERTY)) {
      icalproperty** first = nullptr;
      switch (icalproperty_isa(p)) {
        case ICAL_UID_PROPERTY: first = &uid; break;
        case ICAL_SUMMARY_PROPERTY: first = &summary; break;
        case ICAL_DTSTART_PROPERTY: first = &dtstart; break;
        case ICAL_STATUS_PROPERTY: first = &status; break;
        case ICAL_URL_PROPERTY: first = &url; break;
        case ICAL_LOCATION_PROPERTY: first = &location; break;
        case ICAL_DESCRIPTION_PROPERTY: first = &description; break;
        case ICAL_ATTENDEE_PROPERTY: attendees.push_back(p); break;
        default: break;
      }
      if (first && !*first) *first = p;
    }
    if (dtstart) {
      const icaltimetype start = propertyTime(comp, dtstart);
      details->allDay = !icaltime_is_null_time(start) && start.is_date;
    }
    if (status) details->status = eventStatus(icalproperty_get_status(status));
    if ((selection_.timedOnly && details->allDay) ||
        (selection_.withoutCanceled && details->status == EventStatus::canceled)) {
      return nullptr;
    }
    if (uid) details->eventIdentifier = text(icalproperty_get_uid(uid));
    if (summary) details->title = text(icalproperty_get_summary(summary));
    if (url) details->url = text(icalproperty_get_url(url));
    if (location) details->location = text(icalproperty_get_location(location));
    if (description) details->notes = text(icalproperty_get_description(description));
    for (icalproperty* p : attendees) {
      Attendee a;
      a.address = normalizedAddress(text(icalproperty_get_attendee(p)));
      if (icalparameter* cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER)) a.name = text(icalparameter_get_cn(cn));
      if (icalparameter* ps = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER)) {
        a.status = participantStatus(icalparameter_get_partstat(ps));
      }
      a.isCurrentUser = !a.address.empty() && std::find(self_.begin(), self_.end(), a.address) != self_.end();
      details->attendees.push_back(std::move(a));
    }
    return details;
  }

  const std::string& calendarId_;
  const std::vector<std::string>& self_;
  int64_t windowStart_;
  int64_t windowEnd_;
  const EventSelection& selection_;
  SharedZones& zones_;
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
    : root_(std::move(root)),
      zoneNames_(std::make_unique<TimeZoneNames>()),
      zoneDefinitions_(std::make_unique<SharedZones>()) {
  for (auto& address : selfAddresses) {
    std::string normalized = normalizedAddress(address);
    if (!normalized.empty()) selfAddresses_.push_back(std::move(normalized));
  }
}

VdirCalendarStore::~VdirCalendarStore() = default;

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
  auto readFolderFile = [this](const fs::path& file) {
    StoreFile read = readStoreFile(file, kMaxFolderFileBytes);
    if (!read.text && !read.problem.empty()) warn("calendar file " + file.string() + ": not read (" + read.problem + ")");
    return read.text;
  };
  std::vector<Folder> result;
  for (const auto& account : sortedSubdirectories(root_)) {
    for (const auto& calendar : sortedSubdirectories(account)) {
      Folder folder;
      folder.path = calendar;
      folder.info.identifier = account.filename().string() + "/" + calendar.filename().string();
      auto name = readFolderFile(calendar / "displayname");
      folder.info.title = name ? trim(*name) : calendar.filename().string();
      folder.info.sourceTitle = account.filename().string();
      if (auto color = readFolderFile(calendar / "color")) folder.info.color = parseVdirColor(*color);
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
                                                       const std::vector<std::string>& calendarIdentifiers,
                                                       const EventSelection& selection) const {
  std::vector<EventOccurrence> result;
  if (selection.limit == 0) return result;
  const int64_t windowStart = start.time_since_epoch().count();
  const int64_t windowEnd = end.time_since_epoch().count();
  std::vector<std::size_t> ranks;  // of each occurrence's calendar in the store's order
  const std::set<std::string> wanted(calendarIdentifiers.begin(), calendarIdentifiers.end());
  std::size_t rank = 0;
  for (const auto& folder : folders()) {
    const std::string& id = folder.info.identifier;
    if (!wanted.count(id)) continue;
    ++rank;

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
      ComponentPtr tree;
      {
        const StoreFile read = readStoreFile(file, kMaxCalendarFileBytes);
        if (!read.text) {
          problem(file, read.problem.empty() ? "it cannot be read" : read.problem);
          continue;
        }
        ParsedCalendar parsed = parseCalendar(*read.text);
        if (parsed.tooDeep) {
          problem(file, "its components nest deeper than " + std::to_string(kMaxComponentDepth) + " levels");
          continue;
        }
        tree = std::move(parsed.root);
      }
      if (!tree) {
        problem(file, "it holds no calendar data");
        continue;
      }
      zoneNames_->resolve(tree.get(), [&](const std::string& name) {
        warn("calendar file " + file.string() + ": the time zone \"" + name +
             "\" is not known; its times are read as local time");
      });
      const std::vector<icalcomponent*> found = eventsOf(tree.get());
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
        if (auto rid = firstTime(event, ICAL_RECURRENCEID_PROPERTY, zoneDefinitions_.get())) {
          group.overrides.emplace_back(*rid, event);
        } else if (!group.master) {
          group.master = event;
          group.file = file;
        }
      }
      trees.push_back(std::move(tree));
    }
    Expander expander(id, selfAddresses_, windowStart, windowEnd, selection, *zoneDefinitions_);
    for (const auto& [key, group] : groups) {
      if (auto why = expander.expand(group, result)) problem(group.file, *why);
    }
    ranks.resize(result.size(), rank);
    zoneDefinitions_->forgetParsedZones();  // before `trees` goes
    for (const auto& [file, reason] : problems) {
      warn("calendar file " + file.string() + ": entries that cannot be read are left out (" + reason + ")");
    }
  }
  std::vector<std::size_t> order(result.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    const EventOccurrence &a = result[i], &b = result[j];
    return std::tie(a.start, a.end, ranks[i], a.details().eventIdentifier) <
           std::tie(b.start, b.end, ranks[j], b.details().eventIdentifier);
  });
  std::vector<EventOccurrence> sorted;
  sorted.reserve(std::min(order.size(), selection.limit));
  for (std::size_t i = 0; i < order.size() && sorted.size() < selection.limit; ++i) {
    sorted.push_back(std::move(result[order[i]]));
  }
  return sorted;
}

void VdirCalendarStore::warn(const std::string& message) const {
  if (!warned_.insert(message).second) return;
  // To the system log and standard error; standard output belongs to the program's JSON.
  if (auto sink = currentLogSink(); sink && sink->isEnabled(LogType::error)) {
    sink->write({LogType::error, "orvik-calendar", "store", message});
  }
  std::fprintf(stderr, "orvik-calendar: warning: %s\n", message.c_str());
}

}  // namespace platform::calendar
