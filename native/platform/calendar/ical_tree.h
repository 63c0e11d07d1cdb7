#pragma once

// Parsing iCalendar text into libical component trees of bounded depth, and walking and freeing
// such trees without recursion (internal to the calendar store).

#include <libical/ical.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::calendar {

// Frees a whole tree one component at a time: libical's own free recurses once per level.
void freeComponentTree(icalcomponent* root);

struct ComponentTreeDeleter {
  void operator()(icalcomponent* root) const { freeComponentTree(root); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentTreeDeleter>;

// Components nested deeper than this are no calendar: real files nest three or four levels
// (calendar, event, alarm; calendar, zone, observance).
inline constexpr std::size_t kMaxComponentDepth = 256;

struct ParsedCalendar {
  ComponentPtr root;        // null when the text holds no calendar data or nests too deep
  bool tooDeep = false;     // BEGIN lines went deeper than the depth bound
};

// The calendar data of a file's text, read up to its first NUL byte as C strings are. The
// parser is fed line by line and stopped once BEGIN lines nest deeper than `maxDepth`.
ParsedCalendar parseCalendar(const std::string& content, std::size_t maxDepth = kMaxComponentDepth);

// Every event of a parsed file in document order, whether the file holds one calendar object,
// a stream of them or a bare event: events inside calendar objects (nested ones too), not
// events inside events or other components.
std::vector<icalcomponent*> eventsOf(icalcomponent* root);

// Every component of the tree, the root first, parents before their children.
std::vector<icalcomponent*> allComponents(icalcomponent* root);

}  // namespace platform::calendar
