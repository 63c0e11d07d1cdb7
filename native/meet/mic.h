#pragma once

#include <memory>
#include <optional>
#include <string>

#include "meet/capture_error.h"
#include "meet/tap.h"
#include "platform/audio/audio_system.h"

namespace orvik::meet {

// The microphone side: capture on the device asked for, else on the system's default input.
class Mic {
 public:
  explicit Mic(CaptureCallback handler) : handler_(std::move(handler)) {}
  ~Mic() { stop(); }
  Mic(const Mic&) = delete;
  Mic& operator=(const Mic&) = delete;

  // Stops any running capture, then starts on the input device whose UID is `uid` (true) or on
  // the default input (false). Throws CaptureError; after a failure nothing runs.
  bool start(const std::optional<std::string>& uid);
  // Stops capture; no handler call runs after it returns. Safe at any time.
  void stop();

  // The device capture runs on; 0 when stopped.
  platform::audio::DeviceId dev() const { return dev_; }
  // The device of the last successful start; kept when the microphone stops.
  platform::audio::DeviceId device() const { return device_; }
  bool running() const { return stream_ != nullptr; }
  // The format the running capture delivers.
  std::optional<platform::audio::StreamFormat> format() const {
    return stream_ ? std::optional(stream_->format()) : std::nullopt;
  }

 private:
  CaptureCallback handler_;
  std::unique_ptr<platform::audio::CaptureStream> stream_;
  platform::audio::DeviceId dev_ = platform::audio::kNoDevice;
  platform::audio::DeviceId device_ = platform::audio::kNoDevice;
};

}  // namespace orvik::meet
