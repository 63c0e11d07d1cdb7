#pragma once

// Time zone names in TZID parameters that neither the file nor the zone database defines,
// read as Windows zone names (internal to the calendar store).

#include <libical/ical.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace platform::calendar {

// The zone a TZID names where libical looks for it: the VTIMEZONE components beside the
// component or in any of its parents, then the zone database; null when none.
icaltimezone* zoneNamed(icalcomponent* component, const char* name);

class TimeZoneNames {
 public:
  // Points every TZID parameter in the tree that names no zone libical finds (in the tree's
  // VTIMEZONE components or the zone database) at the zone database's name for it, when it is
  // a Windows zone name as Exchange writes without a VTIMEZONE. Calls `unknown` once per name
  // (over the life of this object) that stays unresolved; times in it read as local time.
  void resolve(icalcomponent* root, const std::function<void(const std::string& name)>& unknown);

 private:
  // The zone database's name for a Windows zone name, nullopt when there is none.
  std::optional<std::string> databaseName(const std::string& windowsName);

  std::map<std::string, std::optional<std::string>> windowsNames_;
  std::set<std::string> reported_;
};

// One zone object per distinct VTIMEZONE definition. libical works out a zone's changes from
// its first observance on (1601 in Outlook's files) once per zone object, which takes
// milliseconds, and every file of a synced folder carries its own copy of the same definitions.
class SharedZones {
 public:
  SharedZones() = default;
  SharedZones(const SharedZones&) = delete;
  SharedZones& operator=(const SharedZones&) = delete;
  ~SharedZones();

  // The zone with the definition of `zone`; the zone itself when it is UTC or one of the zone
  // database's.
  icaltimezone* shared(icaltimezone* zone);
  // Forgets the zones of parsed files (not their definitions): call it before the files' trees
  // are freed.
  void forgetParsedZones() { byZone_.clear(); }

 private:
  std::map<std::string, icaltimezone*> byDefinition_;
  std::unordered_map<const icaltimezone*, icaltimezone*> byZone_;
};

}  // namespace platform::calendar
