#pragma once

#include <atomic>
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
  // Starts capture on tapHost() beside the running one, which goes on feeding the handler
  // until the new one delivers its first buffer: the call's sound moves with the output, and
  // what plays meanwhile is not lost. Throws CaptureError and then leaves the running capture
  // as it was.
  void switchHost();
  // Stops the capture a switch replaced.
  void dropOutgoing();
  // Whether the capture a switch made has taken over (its first buffer came), or no switch
  // waits for that.
  bool handedOver() const { return !outgoing_ || feeding_->load() >= clock_; }
  // Stops and removes whatever build() and switchHost() made; no handler call runs after it
  // returns.
  void stop();

  // The output device the last build chose (kept after stop()).
  platform::audio::DeviceId host() const { return host_; }
  bool running() const { return stream_ != nullptr; }
  // The format the running capture delivers.
  std::optional<platform::audio::StreamFormat> format() const {
    return stream_ ? std::optional(stream_->format()) : std::nullopt;
  }

 private:
  std::unique_ptr<platform::audio::CaptureStream> open(platform::audio::DeviceId host, CaptureClock clock);

  CaptureCallback handler_;
  // The clock of the capture that feeds the handler. A newer capture takes over with its first
  // buffer; an older one falls silent then.
  std::shared_ptr<std::atomic<CaptureClock>> feeding_ = std::make_shared<std::atomic<CaptureClock>>(0);
  std::unique_ptr<platform::audio::CaptureStream> stream_, outgoing_;
  CaptureClock clock_ = 0;  // stream_'s
  platform::audio::DeviceId host_ = platform::audio::kNoDevice;
};

}  // namespace orvik::meet
