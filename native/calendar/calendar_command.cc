#include "calendar/calendar_command.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>

#include "calendar/grapheme_text.h"

namespace orvik::calendar {
namespace {

using nlohmann::json;
using platform::calendar::AccessState;
using platform::calendar::CalendarStore;
using platform::calendar::EventOccurrence;
using platform::calendar::EventStatus;
using platform::calendar::ParticipantStatus;

json noAccess(AccessState state) { return json{{"access", accessText(state)}, {"error", "no access"}}; }

json eventObject(const EventOccurrence& occurrence) {
  const platform::calendar::EventDetails& event = occurrence.details();
  json people = json::array();
  int others = 0;
  bool declined = false;
  bool sawSelf = false;
  for (const auto& attendee : event.attendees) {
    if (attendee.isCurrentUser) {
      if (!sawSelf) declined = attendee.status == ParticipantStatus::declined;
      sawSelf = true;
      continue;
    }
    // Names of the first 30 other attendees; nameless ones still take their place.
    if (static_cast<std::size_t>(others) < kMaxPeople && !attendee.name.empty()) people.push_back(attendee.name);
    ++others;
  }
  const std::string start = iso8601(occurrence.start);
  return json{
      {"id", event.eventIdentifier + "@" + start},
      {"title", event.title},
      {"start", start},
      {"end", iso8601(occurrence.end)},
      {"calendar", event.calendarIdentifier},
      {"others", others},
      {"people", people},
      {"declined", declined},
      {"url", event.url},
      {"location", event.location},
      {"notes", graphemePrefix(event.notes, kMaxNoteCharacters)},
  };
}

json events(CalendarStore& store, const std::vector<std::string>& args, std::chrono::system_clock::time_point now) {
  const double hours = eventHours(args.size() > 1 ? args[1] : "12");
  std::set<std::string> wanted;
  std::stringstream ids(args.size() > 2 ? args[2] : "");
  for (std::string piece; std::getline(ids, piece, ',');) {
    if (!piece.empty()) wanted.insert(piece);
  }
  std::vector<std::string> chosen;
  for (const auto& calendar : store.calendars()) {
    if (wanted.count(calendar.identifier)) chosen.push_back(calendar.identifier);
  }
  if (chosen.empty()) return json::array();

  using std::chrono::seconds;
  const auto from = std::chrono::floor<seconds>(now - seconds(3600));
  const auto to = std::chrono::ceil<seconds>(now + std::chrono::duration<double>(hours * 3600.0));
  // The store stops expanding repeating events once it has what is kept here.
  platform::calendar::EventSelection selection;
  selection.timedOnly = true;
  selection.withoutCanceled = true;
  selection.limit = kMaxEvents;
  json result = json::array();
  for (const auto& occurrence : store.events(from, to, chosen, selection)) {
    const auto& event = occurrence.details();
    if (event.allDay || event.status == EventStatus::canceled) continue;
    result.push_back(eventObject(occurrence));
    if (result.size() == kMaxEvents) break;
  }
  return result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.args = arguments;
  if (line.args.size() >= 2 && line.args[0] == "--out") {
    line.outFile = line.args[1];
    line.args.erase(line.args.begin(), line.args.begin() + 2);
  }
  return line;
}

std::string accessText(AccessState state) {
  switch (state) {
    case AccessState::restricted: return "restricted";
    case AccessState::denied: return "denied";
    case AccessState::fullAccess: return "full";
    case AccessState::writeOnly: return "write-only";
    default: return "unknown";
  }
}

std::string hex(const std::optional<platform::calendar::Color>& color) {
  if (!color) return "";
  auto byte = [](double component) {
    const double scaled = std::trunc(std::clamp(component, 0.0, 1.0) * 255.0);
    return static_cast<unsigned>(scaled);
  };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(color->red), byte(color->green), byte(color->blue));
  return text;
}

double eventHours(const std::string& text) {
  // The whole text must be a number, without surrounding white space.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return 12;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end == begin || *end != '\0') return 12;
  if (std::isnan(value) || value < 1) return 1;
  if (value > 48) return 48;
  return value;
}

std::string iso8601(std::chrono::sys_seconds time) {
  const std::time_t t = time.time_since_epoch().count();
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

json runCommand(CalendarStore& store, const std::vector<std::string>& args, std::chrono::system_clock::time_point now) {
  const std::string command = args.empty() ? "status" : args[0];
  if (command == "status") return json{{"access", accessText(store.authorizationStatus())}};
  if (command == "request") return json{{"access", accessText(store.requestFullAccess())}};
  if (command == "calendars") {
    const AccessState state = store.authorizationStatus();
    if (state != AccessState::fullAccess) return noAccess(state);
    json result = json::array();
    for (const auto& calendar : store.calendars()) {
      result.push_back(json{{"id", calendar.identifier},
                            {"title", calendar.title},
                            {"source", calendar.sourceTitle},
                            {"color", hex(calendar.color)}});
    }
    return result;
  }
  if (command == "events") {
    const AccessState state = store.authorizationStatus();
    if (state != AccessState::fullAccess) return noAccess(state);
    return events(store, args, now);
  }
  return json{{"error", "unknown command"}};
}

}  // namespace orvik::calendar
