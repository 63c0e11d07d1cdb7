#include "platform/base/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {
std::filesystem::path fromEnv(const char* name) {
  const char* v = std::getenv(name);
  // XDG says relative values are invalid and must be ignored.
  if (v && *v && v[0] == '/') return v;
  return {};
}
}  // namespace

std::filesystem::path homeDirectory() {
  if (auto p = fromEnv("HOME"); !p.empty()) return p;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::filesystem::path applicationSupportDirectory() {
  if (auto p = fromEnv("XDG_DATA_HOME"); !p.empty()) return p;
  return homeDirectory() / ".local" / "share";
}

std::filesystem::path cacheDirectory() {
  if (auto p = fromEnv("XDG_CACHE_HOME"); !p.empty()) return p;
  return homeDirectory() / ".cache";
}

std::filesystem::path temporaryDirectory() {
  if (auto p = fromEnv("TMPDIR"); !p.empty()) return p;
  return "/tmp";
}

}  // namespace platform
