#pragma once

#include <compare>
#include <optional>

namespace sonveil {

// The version of the running system as the engines' platform rules read it (major 15 and up
// runs the newer model formats; some rules switch at later majors). Linux has no such
// numbering: the stand-in is 15.0.0, which allows everything the runtime can run. Tests may set
// another version; none restores the stand-in.
struct OperatingSystemVersion {
  int majorVersion = 15;
  int minorVersion = 0;
  int patchVersion = 0;

  auto operator<=>(const OperatingSystemVersion&) const = default;

  static OperatingSystemVersion current();
  static void overrideForTesting(std::optional<OperatingSystemVersion> version);
};

}  // namespace sonveil
