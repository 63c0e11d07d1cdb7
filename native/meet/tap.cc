#include "meet/tap.h"

#include "meet/device_queries.h"

namespace orvik::meet {

std::unique_ptr<platform::audio::CaptureStream> Tap::open(platform::audio::DeviceId host, CaptureClock clock) {
  using platform::audio::AudioError;
  std::unique_ptr<platform::audio::CaptureStream> stream;
  try {
    stream = audio().openTap(host, kName,
                             [handler = handler_, clock, feeding = feeding_](
                                 const platform::audio::BufferList& buffer, std::optional<double> time) {
                               // Clocks grow with every capture made: the newest one that has
                               // delivered feeds the handler.
                               CaptureClock current = feeding->load();
                               while (clock > current && !feeding->compare_exchange_weak(current, clock)) {
                               }
                               if (current > clock) return;
                               handler(buffer, time, clock);
                             });
  } catch (const AudioError& e) {
    throw CaptureError("couldn't make the tap (" + std::to_string(e.status()) + ")");
  }
  if (!stream) throw CaptureError("couldn't make the tap (0)");
  return stream;
}

void Tap::build() {
  using platform::audio::AudioError;
  auto host = tapHost();
  if (host == platform::audio::kNoDevice) throw CaptureError("no output device");
  host_ = host;
  clock_ = nextCaptureClock();
  stream_ = open(host, clock_);
  auto format = stream_->format();
  if (!(format.sampleRate > 0) || format.channels == 0) throw CaptureError("no tap format");
  try {
    stream_->start();
  } catch (const AudioError& e) {
    throw CaptureError("couldn't start (" + std::to_string(e.status()) + ")");
  }
}

void Tap::switchHost() {
  auto running = std::move(stream_);
  auto host = host_;
  auto clock = clock_;
  try {
    build();
  } catch (...) {
    if (stream_) stream_->stop();
    stream_ = std::move(running);
    host_ = host;
    clock_ = clock;
    throw;
  }
  // A switch still under way gives up its old capture now.
  dropOutgoing();
  outgoing_ = std::move(running);
}

void Tap::dropOutgoing() {
  if (!outgoing_) return;
  outgoing_->stop();
  outgoing_.reset();
}

void Tap::stop() {
  dropOutgoing();
  if (!stream_) return;
  stream_->stop();
  stream_.reset();
}

}  // namespace orvik::meet
