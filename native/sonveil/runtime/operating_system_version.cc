#include "sonveil/runtime/operating_system_version.h"

#include <mutex>

namespace sonveil {
namespace {

std::mutex& overrideMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<OperatingSystemVersion>& overridden() {
  static std::optional<OperatingSystemVersion> version;
  return version;
}

}  // namespace

OperatingSystemVersion OperatingSystemVersion::current() {
  std::lock_guard lock(overrideMutex());
  return overridden().value_or(OperatingSystemVersion{});
}

void OperatingSystemVersion::overrideForTesting(std::optional<OperatingSystemVersion> version) {
  std::lock_guard lock(overrideMutex());
  overridden() = version;
}

}  // namespace sonveil
