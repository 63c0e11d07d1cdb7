#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>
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

// What every occurrence of one event (or of one changed instance of it) shares.
struct EventDetails {
  std::string eventIdentifier;
  std::string calendarIdentifier;
  std::string title;
  bool allDay = false;
  EventStatus status = EventStatus::none;
  std::vector<Attendee> attendees;
  std::string url;
  std::string location;
  std::string notes;
};

// One occurrence of an event; a repeating event yields one per instance, all pointing at the
// same details.
struct EventOccurrence {
  std::chrono::sys_seconds start;
  std::chrono::sys_seconds end;
  std::shared_ptr<const EventDetails> event;

  const EventDetails& details() const { return *event; }
};

// Which occurrences a caller keeps. The store leaves the others out and stops expanding
// repeating events once it has the first `limit` of the rest.
struct EventSelection {
  bool timedOnly = false;        // leave out all-day occurrences
  bool withoutCanceled = false;  // leave out cancelled occurrences
  std::size_t limit = std::numeric_limits<std::size_t>::max();
};

class CalendarStore {
 public:
  virtual ~CalendarStore() = default;

  virtual AccessState authorizationStatus() const = 0;
  // Asks for full access; returns the state afterwards.
  virtual AccessState requestFullAccess() = 0;
  // Every event calendar, in the store's order.
  virtual std::vector<CalendarInfo> calendars() const = 0;
  // Occurrences overlapping [start, end) in the given calendars, ordered by start time: the
  // first `selection.limit` of those the selection keeps.
  virtual std::vector<EventOccurrence> events(std::chrono::sys_seconds start, std::chrono::sys_seconds end,
                                              const std::vector<std::string>& calendarIdentifiers,
                                              const EventSelection& selection = {}) const = 0;
};

}  // namespace platform::calendar
