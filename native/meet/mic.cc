#include "meet/mic.h"

#include "meet/device_queries.h"

namespace orvik::meet {

void Mic::stop() {
  if (stream_) stream_->stop();
  stream_.reset();
  dev_ = platform::audio::kNoDevice;
}

bool Mic::start(const std::optional<std::string>& uid) {
  using platform::audio::AudioError;
  stop();

  platform::audio::DeviceId d = platform::audio::kNoDevice;
  bool picked = false;
  if (uid) {
    for (const auto& input : inputDevices()) {
      if (input.id == *uid) {
        d = input.device;
        picked = true;
        break;
      }
    }
  }
  if (!picked) d = audio().defaultInput().value_or(platform::audio::kNoDevice);
  if (d == platform::audio::kNoDevice) throw CaptureError("no input device");

  auto streams = audio().streamCount(d, platform::audio::Scope::input);
  if (!streams || *streams == 0) throw CaptureError("no input stream");
  // The backend reports no status for an unreadable format; -1 stands for it.
  auto format = audio().inputFormat(d);
  if (!format) throw CaptureError("no mic format (-1)");
  if (!(format->sampleRate > 0) || format->channels == 0) throw CaptureError("no mic format (0)");

  // Every channel is passed on (the track mixes them down): with one buffer per channel,
  // passing the first alone would drop the rest.
  CaptureClock clock = nextCaptureClock();
  try {
    stream_ = audio().openInput(d, [handler = handler_, clock](const platform::audio::BufferList& buffer,
                                                               std::optional<double> time) {
      if (buffer.buffers.empty()) return;
      handler(buffer, time, clock);
    });
  } catch (const AudioError& e) {
    stream_.reset();
    throw CaptureError("no io proc (" + std::to_string(e.status()) + ")");
  }
  if (!stream_) throw CaptureError("no io proc (0)");
  dev_ = d;
  try {
    stream_->start();
  } catch (const AudioError& e) {
    stream_->stop();
    stream_.reset();
    dev_ = platform::audio::kNoDevice;
    throw CaptureError("couldn't start the mic (" + std::to_string(e.status()) + ")");
  }
  device_ = d;
  return picked;
}

}  // namespace orvik::meet
