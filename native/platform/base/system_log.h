#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Types of the system log (the syslog priorities they map to are in system_log.cc).
enum class LogType { debug, info, defaultType, error, fault };

struct LogEntry {
  LogType type;
  std::string subsystem;
  std::string category;
  std::string message;
};

// Where system-log entries go. The process has one current sink: syslog(3) by default.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual bool isEnabled(LogType type) const { return true; }
  virtual void write(const LogEntry& entry) = 0;
};

// Replaces the process-wide sink; returns the previous one. Thread-safe.
std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> currentLogSink();

// syslog(3) backend: "subsystem[category] message" at the mapped priority.
class SyslogSink : public LogSink {
 public:
  void write(const LogEntry& entry) override;
};

// Keeps entries in memory; tests install it to read what was logged.
class CaptureLogSink : public LogSink {
 public:
  void write(const LogEntry& entry) override;
  std::vector<LogEntry> entries() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

}  // namespace platform
