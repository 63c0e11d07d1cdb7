#pragma once

// What the calendar store's tests share: times written as the program writes them, and the
// store's warnings caught instead of logged.

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/system_log.h"

namespace platform::calendar::testing {

// Internet date and time in UTC, e.g. 2024-05-01T13:00:00Z.
inline std::string iso(std::chrono::sys_seconds t) {
  const std::time_t v = t.time_since_epoch().count();
  std::tm f{};
  gmtime_r(&v, &f);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &f);
  return text;
}

// Catches what is logged while it lives.
class CapturedWarnings {
 public:
  CapturedWarnings() : previous_(setLogSink(log_)) {}
  ~CapturedWarnings() { setLogSink(previous_); }
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& entry : log_->entries()) out.push_back(entry.message);
    return out;
  }
  void clear() { log_->clear(); }

 private:
  std::shared_ptr<CaptureLogSink> log_ = std::make_shared<CaptureLogSink>();
  std::shared_ptr<LogSink> previous_;
};

}  // namespace platform::calendar::testing
