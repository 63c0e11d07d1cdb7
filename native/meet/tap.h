#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "meet/capture_error.h"
#include "platform/audio/audio_system.h"

namespace orvik::meet {

// Called on the capture thread for every cycle: the buffer (valid during the call only), its
// sample time when valid, and the clock that time belongs to (new for every started stream).
using CaptureCallback =
    std::function<void(const platform::audio::BufferList&, std::optional<double>, CaptureClock)>;

// The call's sound: a mono mix of what the output device plays, captured under the name
// "Orvik meeting notes".
class Tap {
 public:
  static constexpr const char* kName = "Orvik meeting notes";

  explicit Tap(CaptureCallback handler) : handler_(std::move(handler)) {}
  ~Tap() { stop(); }
  Tap(const Tap&) = delete;
  Tap& operator=(const Tap&) = delete;

  // Makes and starts the capture on tapHost(); throws CaptureError. A failed build may leave
  // parts behind: call stop().
  void build();
  // Stops and removes whatever build() made; no handler call runs after it returns.
  void stop();

  // The output device the last build chose (kept after stop()).
  platform::audio::DeviceId host() const { return host_; }
  bool running() const { return stream_ != nullptr; }

 private:
  CaptureCallback handler_;
  std::unique_ptr<platform::audio::CaptureStream> stream_;
  platform::audio::DeviceId host_ = platform::audio::kNoDevice;
};

}  // namespace orvik::meet
