#include "meet/tap.h"

#include "meet/device_queries.h"

namespace orvik::meet {

void Tap::build() {
  using platform::audio::AudioError;
  auto host = tapHost();
  if (host == platform::audio::kNoDevice) throw CaptureError("no output device");
  host_ = host;
  CaptureClock clock = nextCaptureClock();
  try {
    stream_ = audio().openTap(host, kName,
                              [handler = handler_, clock](const platform::audio::BufferList& buffer,
                                                          std::optional<double> time) {
                                handler(buffer, time, clock);
                              });
  } catch (const AudioError& e) {
    throw CaptureError("couldn't make the tap (" + std::to_string(e.status()) + ")");
  }
  if (!stream_) throw CaptureError("couldn't make the tap (0)");
  auto format = stream_->format();
  if (!(format.sampleRate > 0) || format.channels == 0) throw CaptureError("no tap format");
  try {
    stream_->start();
  } catch (const AudioError& e) {
    throw CaptureError("couldn't start (" + std::to_string(e.status()) + ")");
  }
}

void Tap::stop() {
  if (!stream_) return;
  stream_->stop();
  stream_.reset();
}

}  // namespace orvik::meet
