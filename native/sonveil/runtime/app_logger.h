#pragma once

#include <optional>
#include <string>

#include "platform/base/system_log.h"

namespace sonveil {

// The package's one logging facade: system log (syslog on Linux) plus a synchronous
// standard-error mirror for warnings and worse.
class AppLogger {
 public:
  enum class Level : int { debug = 0, info = 1, notice = 2, warning = 3, error = 4, fault = 5 };

  struct Configuration {
    Level minimumLevel = Level::debug;
    bool mirrorsToConsole = true;
    bool operator==(const Configuration&) const = default;
  };

  struct Route {
    bool toSystemLog = false;
    bool toConsole = false;
  };

  explicit AppLogger(std::string category);
  AppLogger(std::string subsystem, std::string category);

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

  void debug(const std::string& message) const { log(Level::debug, message); }
  void info(const std::string& message) const { log(Level::info, message); }
  void notice(const std::string& message) const { log(Level::notice, message); }
  void warning(const std::string& message) const { log(Level::warning, message); }
  void error(const std::string& message) const { log(Level::error, message); }
  void fault(const std::string& message) const { log(Level::fault, message); }
  void log(Level level, const std::string& message) const;

  // Process-wide settings; each access takes the configuration lock once.
  static Level minimumLevel();
  static void setMinimumLevel(Level level);
  static bool mirrorsToConsole();
  static void setMirrorsToConsole(bool mirrors);
  static Route route(Level level);

  // Read when a logger is built with a category only; set it before loggers are made.
  static std::string defaultSubsystem;

  static std::optional<Level> levelFromRaw(int raw);
  static const char* consoleTag(Level level);
  static platform::LogType systemLogType(Level level);

 private:
  static void logToConsoleSynchronously(Level level, const std::string& category,
                                        const std::string& message);
  std::string subsystem_;
  std::string category_;
};

inline bool operator<(AppLogger::Level a, AppLogger::Level b) {
  return static_cast<int>(a) < static_cast<int>(b);
}
inline bool operator>=(AppLogger::Level a, AppLogger::Level b) { return !(a < b); }

}  // namespace sonveil
