#include "sonveil/runtime/app_logger.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace sonveil {
namespace {
struct ConfigStore {
  std::mutex mutex;
  AppLogger::Configuration config;
};
ConfigStore& store() {
  static ConfigStore s;
  return s;
}
}  // namespace

std::string AppLogger::defaultSubsystem = "org.orvik.sonveil";

AppLogger::AppLogger(std::string category)
    : subsystem_(defaultSubsystem), category_(std::move(category)) {}

AppLogger::AppLogger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

std::optional<AppLogger::Level> AppLogger::levelFromRaw(int raw) {
  if (raw < 0 || raw > 5) return std::nullopt;
  return static_cast<Level>(raw);
}

const char* AppLogger::consoleTag(Level level) {
  switch (level) {
    case Level::debug: return "DEBUG";
    case Level::info: return "INFO";
    case Level::notice: return "NOTICE";
    case Level::warning: return "WARN";
    case Level::error: return "ERROR";
    case Level::fault: return "FAULT";
  }
  return "INFO";
}

platform::LogType AppLogger::systemLogType(Level level) {
  switch (level) {
    case Level::debug: return platform::LogType::debug;
    case Level::info: return platform::LogType::info;
    case Level::notice: return platform::LogType::defaultType;
    case Level::warning:
    case Level::error: return platform::LogType::error;
    case Level::fault: return platform::LogType::fault;
  }
  return platform::LogType::defaultType;
}

AppLogger::Level AppLogger::minimumLevel() {
  std::lock_guard lock(store().mutex);
  return store().config.minimumLevel;
}
void AppLogger::setMinimumLevel(Level level) {
  std::lock_guard lock(store().mutex);
  store().config.minimumLevel = level;
}
bool AppLogger::mirrorsToConsole() {
  std::lock_guard lock(store().mutex);
  return store().config.mirrorsToConsole;
}
void AppLogger::setMirrorsToConsole(bool mirrors) {
  std::lock_guard lock(store().mutex);
  store().config.mirrorsToConsole = mirrors;
}

AppLogger::Route AppLogger::route(Level level) {
  Configuration snapshot;
  {
    std::lock_guard lock(store().mutex);
    snapshot = store().config;
  }
  Route r;
  r.toSystemLog = level >= snapshot.minimumLevel;
  r.toConsole = snapshot.mirrorsToConsole && level >= snapshot.minimumLevel && level >= Level::warning;
  return r;
}

void AppLogger::log(Level level, const std::string& message) const {
  Route r = route(level);
  if (r.toSystemLog) {
    auto sink = platform::currentLogSink();
    auto type = systemLogType(level);
    if (sink && sink->isEnabled(type)) sink->write({type, subsystem_, category_, message});
  }
  if (r.toConsole) logToConsoleSynchronously(level, category_, message);
}

void AppLogger::logToConsoleSynchronously(Level level, const std::string& category,
                                          const std::string& message) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  localtime_r(&tv.tv_sec, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  std::string line = std::string("[") + stamp + "] [" + consoleTag(level) + "] [Sonveil." +
                     category + "] " + message + "\n";
  // One write call per line so concurrent lines never interleave.
  ssize_t n;
  do {
    n = ::write(STDERR_FILENO, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) std::printf("Failed to write to stderr: %s\n", std::strerror(errno));
}

}  // namespace sonveil
