#include "platform/base/system_log.h"

#include <syslog.h>

namespace platform {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<LogSink>& sinkSlot() {
  static std::shared_ptr<LogSink> sink = std::make_shared<SyslogSink>();
  return sink;
}
int priorityOf(LogType t) {
  switch (t) {
    case LogType::debug: return LOG_DEBUG;
    case LogType::info: return LOG_INFO;
    case LogType::defaultType: return LOG_NOTICE;
    case LogType::error: return LOG_ERR;
    case LogType::fault: return LOG_CRIT;
  }
  return LOG_NOTICE;
}
}  // namespace

std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(sinkMutex());
  auto old = sinkSlot();
  sinkSlot() = std::move(sink);
  return old;
}

std::shared_ptr<LogSink> currentLogSink() {
  std::lock_guard lock(sinkMutex());
  return sinkSlot();
}

void SyslogSink::write(const LogEntry& e) {
  // "%s" keeps message text from being read as a format.
  syslog(LOG_USER | priorityOf(e.type), "%s[%s] %s", e.subsystem.c_str(), e.category.c_str(),
         e.message.c_str());
}

void CaptureLogSink::write(const LogEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

std::vector<LogEntry> CaptureLogSink::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void CaptureLogSink::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace platform
