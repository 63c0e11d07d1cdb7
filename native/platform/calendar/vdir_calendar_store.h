#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/calendar/calendar_store.h"

namespace platform::calendar {

class SharedZones;
class TimeZoneNames;

// Calendars kept as iCalendar files in the vdir layout that Linux sync tools write:
// <root>/<account>/<calendar>/*.ics, with optional "displayname" and "color" files in each
// calendar folder. A calendar's identifier is "<account>/<calendar>".
class VdirCalendarStore final : public CalendarStore {
 public:
  VdirCalendarStore(std::filesystem::path root, std::vector<std::string> selfAddresses);
  ~VdirCalendarStore() override;

  // $ORVIK_CALENDAR_DIR, else <application support>/orvik/calendars.
  static std::filesystem::path defaultRoot();
  // The user's own addresses from $ORVIK_CALENDAR_SELF (comma separated).
  static std::vector<std::string> selfAddressesFromEnvironment();

  AccessState authorizationStatus() const override;
  AccessState requestFullAccess() override;
  std::vector<CalendarInfo> calendars() const override;
  std::vector<EventOccurrence> events(std::chrono::sys_seconds start, std::chrono::sys_seconds end,
                                      const std::vector<std::string>& calendarIdentifiers,
                                      const EventSelection& selection = {}) const override;

  const std::filesystem::path& root() const { return root_; }

 private:
  struct Folder {
    CalendarInfo info;
    std::filesystem::path path;
  };
  std::vector<Folder> folders() const;
  // To the system log and standard error, each message once.
  void warn(const std::string& message) const;

  std::filesystem::path root_;
  std::vector<std::string> selfAddresses_;  // lower case, without "mailto:"
  // What reading learns along the way: zone names looked up, zone definitions worked out and
  // warnings given.
  std::unique_ptr<TimeZoneNames> zoneNames_;
  std::unique_ptr<SharedZones> zoneDefinitions_;
  mutable std::set<std::string> warned_;
};

// Reads a vdir "color" file's text ("#rrggbb" or "#rrggbbaa"); nullopt when it is not one.
std::optional<Color> parseVdirColor(const std::string& text);

}  // namespace platform::calendar
