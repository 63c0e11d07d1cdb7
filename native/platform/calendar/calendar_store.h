#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform::calendar {

// What the user allows this program to do with the calendar store.
enum class AccessState { notDetermined, restricted, denied, fullAccess, writeOnly };

// Colour components in the sRGB space, each in [0, 1].
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
};

struct CalendarInfo {
  std::string identifier;
  std::string title;
  std::string sourceTitle;  // the account the calendar belongs to
  std::optional<Color> color;
};

enum class ParticipantStatus { unknown, pending, accepted, declined, tentative, delegated, completed, inProcess };

struct Attendee {
  std::string name;     // empty when the attendee has none
  std::string address;  // the calendar user address without "mailto:"
  ParticipantStatus status = ParticipantStatus::unknown;
  bool isCurrentUser = false;
};

enum class EventStatus { none, confirmed, tentative, canceled };

// One occurrence of an event; a repeating event yields one per instance.
struct EventOccurrence {
  std::string eventIdentifier;
  std::string calendarIdentifier;
  std::string title;
  std::chrono::sys_seconds start;
  std::chrono::sys_seconds end;
  bool allDay = false;
  EventStatus status = EventStatus::none;
  std::vector<Attendee> attendees;
  std::string url;
  std::string location;
  std::string notes;
};

class CalendarStore {
 public:
  virtual ~CalendarStore() = default;

  virtual AccessState authorizationStatus() const = 0;
  // Asks for full access; returns the state afterwards.
  virtual AccessState requestFullAccess() = 0;
  // Every event calendar, in the store's order.
  virtual std::vector<CalendarInfo> calendars() const = 0;
  // Occurrences overlapping [start, end) in the given calendars, ordered by start time.
  virtual std::vector<EventOccurrence> events(std::chrono::sys_seconds start, std::chrono::sys_seconds end,
                                              const std::vector<std::string>& calendarIdentifiers) const = 0;
};

}  // namespace platform::calendar
