#pragma once

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/system_log.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/online/speaker.h"
#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

// What one log category writes while the capture lives.
class LogCapture {
 public:
  explicit LogCapture(std::string category)
      : category_(std::move(category)), sink_(std::make_shared<platform::CaptureLogSink>()),
        previous_(platform::setLogSink(sink_)) {}
  ~LogCapture() { platform::setLogSink(previous_); }

  // "<level> <message>" per line, levels as the system log has them: debug, info, error (warnings
  // and errors both land on error).
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& entry : sink_->entries()) {
      if (entry.category != category_) continue;
      const char* level = entry.type == platform::LogType::debug  ? "debug"
                          : entry.type == platform::LogType::info ? "info"
                                                                  : "error";
      out.push_back(std::string(level) + " " + entry.message);
    }
    return out;
  }
  void clear() { sink_->clear(); }

 private:
  std::string category_;
  std::shared_ptr<platform::CaptureLogSink> sink_;
  std::shared_ptr<platform::LogSink> previous_;
};

// Axis k of a 256-value space: orthogonal voices.
inline std::vector<float> voice(int k, float scale = 1.0f) {
  std::vector<float> v(256, 0.0f);
  v[static_cast<std::size_t>(k)] = scale;
  return v;
}

// cos(angle) · axis a + sin(angle) · axis b: at cosine distance 1 − cos(angle) from voice(a).
inline std::vector<float> between(int a, int b, double angle) {
  std::vector<float> v(256, 0.0f);
  v[static_cast<std::size_t>(a)] = static_cast<float>(std::cos(angle));
  v[static_cast<std::size_t>(b)] = static_cast<float>(std::sin(angle));
  return v;
}

inline std::vector<float> filled(std::size_t n, float value) { return std::vector<float>(n, value); }

}  // namespace sonveil::testing

namespace sonveil::testing {

using TempDir = platform::testing::TempDir;

}  // namespace sonveil::testing
