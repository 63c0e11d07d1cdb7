#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/system_log.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil::testing {

// Captures log lines, records retry waits instead of sleeping, and clears the hub environment.
class HubEnvironment {
 public:
  HubEnvironment() {
    for (const char* name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN", "HUGGINGFACEHUB_API_TOKEN", "REGISTRY_URL",
                             "MODEL_REGISTRY_URL", "https_proxy", "http_proxy", "HTTPS_PROXY", "HTTP_PROXY",
                             "ALL_PROXY", "all_proxy"}) {
      unsetenv(name);
    }
    capture_ = std::make_shared<platform::CaptureLogSink>();
    previousSink_ = platform::setLogSink(capture_);
    AppLogger::setMirrorsToConsole(false);
    previousSleeper_ = RetryPolicy::setSleeper([this](double seconds, const platform::CancellationToken& cancel) {
      std::lock_guard lock(mutex_);
      waits_.push_back(seconds);
      cancel.checkCancelled();
    });
  }
  ~HubEnvironment() {
    RetryPolicy::setSleeper(previousSleeper_);
    platform::setLogSink(previousSink_);
    AppLogger::setMirrorsToConsole(true);
    ModelRegistry::clearBaseURL();
    ModelRegistry::repoOverrides().clear();
    ModelRegistry::revisionOverrides().clear();
  }

  std::vector<double> waits() {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  // Messages logged at `type` in `category`.
  std::vector<std::string> logged(platform::LogType type, const std::string& category) const {
    std::vector<std::string> out;
    for (const auto& e : capture_->entries()) {
      if (e.type == type && e.category == category) out.push_back(e.message);
    }
    return out;
  }
  std::vector<std::string> warnings(const std::string& category) const {
    return logged(platform::LogType::error, category);
  }

 private:
  std::shared_ptr<platform::CaptureLogSink> capture_;
  std::shared_ptr<platform::LogSink> previousSink_;
  RetryPolicy::Sleeper previousSleeper_;
  std::mutex mutex_;
  std::vector<double> waits_;
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace sonveil::testing
