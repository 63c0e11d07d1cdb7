#include "platform/calendar/time_zone_names.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "platform/calendar/ical_tree.h"

namespace platform::calendar {
icaltimezone* zoneNamed(icalcomponent* component, const char* name) {
  for (icalcomponent* c = component; c; c = icalcomponent_get_parent(c)) {
    if (icaltimezone* zone = icalcomponent_get_timezone(c, name)) return zone;
  }
  if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name)) return zone;
  return icaltimezone_get_builtin_timezone_from_tzid(name);
}

std::optional<std::string> TimeZoneNames::databaseName(const std::string& windowsName) {
  if (auto known = windowsNames_.find(windowsName); known != windowsNames_.end()) return known->second;
  std::optional<std::string> result;
  icu::UnicodeString id;
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(windowsName), nullptr, id, status);
  if (U_SUCCESS(status) && !id.isEmpty()) {
    // ICU may give an older name of the zone than the database lists; try its other names too.
    const int32_t names = std::max<int32_t>(1, icu::TimeZone::countEquivalentIDs(id));
    for (int32_t i = 0; i < names && !result; ++i) {
      std::string candidate;
      (i == 0 ? id : icu::TimeZone::getEquivalentID(id, i)).toUTF8String(candidate);
      if (!candidate.empty() && icaltimezone_get_builtin_timezone(candidate.c_str())) result = candidate;
    }
  }
  windowsNames_.emplace(windowsName, result);
  return result;
}

void TimeZoneNames::resolve(icalcomponent* root, const std::function<void(const std::string& name)>& unknown) {
  for (icalcomponent* component : allComponents(root)) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
      icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
      if (!tzid) continue;
      const char* name = icalparameter_get_tzid(tzid);
      if (!name || zoneNamed(component, name)) continue;
      const std::string written = name;
      if (auto database = databaseName(written)) {
        icalparameter_set_tzid(tzid, database->c_str());
      } else if (reported_.insert(written).second) {
        unknown(written);
      }
    }
  }
}

SharedZones::~SharedZones() {
  for (auto& [definition, zone] : byDefinition_) icaltimezone_free(zone, 1);
}

icaltimezone* SharedZones::shared(icaltimezone* zone) {
  if (!zone || zone == icaltimezone_get_utc_timezone()) return zone;
  if (auto known = byZone_.find(zone); known != byZone_.end()) return known->second;
  icaltimezone* result = zone;
  const char* tzid = icaltimezone_get_tzid(zone);
  icalcomponent* definition = icaltimezone_get_component(zone);
  const bool database = tzid && (icaltimezone_get_builtin_timezone(tzid) == zone ||
                                 icaltimezone_get_builtin_timezone_from_tzid(tzid) == zone);
  if (!database && definition) {
    char* text = icalcomponent_as_ical_string_r(definition);
    const std::string key = text ? text : "";
    icalmemory_free_buffer(text);
    if (auto known = byDefinition_.find(key); known != byDefinition_.end()) {
      result = known->second;
    } else if (icaltimezone* copy = icaltimezone_new()) {
      icalcomponent* clone = icalcomponent_new_clone(definition);
      if (icaltimezone_set_component(copy, clone)) {
        byDefinition_.emplace(key, copy);
        result = copy;
      } else {
        icalcomponent_free(clone);
        icaltimezone_free(copy, 1);
      }
    }
  }
  byZone_.emplace(zone, result);
  return result;
}

}  // namespace platform::calendar
