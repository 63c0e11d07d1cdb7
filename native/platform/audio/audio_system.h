#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace platform::audio {

// A device known to the audio system; 0 means none. Numbers stay stable while a device exists.
using DeviceId = uint32_t;
inline constexpr DeviceId kNoDevice = 0;

enum class Scope { input, output };

// How a device is connected; `unknown` when the system does not say.
enum class Transport { unknown, builtIn, usb, bluetooth, bluetoothLE, hdmi, displayPort, airPlay, virtualDevice, other };

// What an output device's active destination is.
enum class DataSource { speakers, headphones, other };

enum class Permission { notDetermined, restricted, denied, authorized };

// Samples are always 32-bit floats. Interleaved formats deliver one buffer of frames x channels;
// non-interleaved formats deliver one buffer per channel.
struct StreamFormat {
  double sampleRate = 0;
  uint32_t channels = 0;
  bool interleaved = true;
  friend bool operator==(const StreamFormat&, const StreamFormat&) = default;
};

// One capture cycle. Valid only during the handler call: copy what must outlive it.
struct BufferList {
  StreamFormat format;
  uint32_t frames = 0;
  std::vector<std::span<const float>> buffers;
  // When the first frame was captured, on the steady clock; none when the backend can't say.
  std::optional<std::chrono::steady_clock::time_point> hostTime;
};

// Called on the backend's capture thread for every cycle, with the stream's frame clock
// position of the first frame (none when the cycle has no valid time). Must not block.
using CaptureHandler = std::function<void(const BufferList&, std::optional<double> sampleTime)>;

// A failure of the audio system with its status (negative, backend-defined; 0 when none).
class AudioError : public platform::Error {
 public:
  AudioError(std::string description, int status)
      : platform::Error(description, caseForm("audioError", description)), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// An input stream on a device or a tap. Created stopped; destroying it stops it.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  // The format every cycle arrives in.
  virtual StreamFormat format() const = 0;
  // Begins delivery; throws AudioError. After a failure nothing runs.
  virtual void start() = 0;
  // Ends delivery; no handler call runs after it returns. Safe to call more than once,
  // also from inside the handler.
  virtual void stop() = 0;
};

// A sound being played; destroying it stops it.
class Playback {
 public:
  virtual ~Playback() = default;
  virtual bool finished() const = 0;
};

// serverLost: the connection to the audio server broke (it died or restarted); every capture
// stream has ended and delivers nothing more. serverRestarted: the connection is back; streams
// must be opened again, device numbers may differ.
enum class Change { defaultInput, defaultOutput, deviceList, sampleRate, serverLost, serverRestarted };
using ListenerId = uint64_t;

// While one is open on a thread, that thread's queries may answer from the system's latest look
// at its devices, as long as no change has been noticed since: a path that asks many things about
// one moment (which device, what it is, its format) asks the server once and gets answers that
// agree with each other. Outside one, every query asks afresh.
class OneLook {
 public:
  OneLook() { ++depth(); }
  ~OneLook() { --depth(); }
  OneLook(const OneLook&) = delete;
  OneLook& operator=(const OneLook&) = delete;
  static bool open() { return depth() > 0; }

 private:
  static int& depth() {
    thread_local int d = 0;
    return d;
  }
};

// The machine's audio devices, their capture streams and change notices. Queries never throw:
// an unreadable property answers nullopt (or an empty list where that is the natural answer).
class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // Every device with input or output streams, in a stable order.
  virtual std::optional<std::vector<DeviceId>> devices() = 0;
  // Number of streams of a device in a scope (0 when it has none there).
  virtual std::optional<uint32_t> streamCount(DeviceId device, Scope scope) = 0;
  virtual std::optional<std::string> deviceUid(DeviceId device) = 0;
  virtual std::optional<std::string> deviceName(DeviceId device) = 0;
  virtual std::optional<Transport> transport(DeviceId device) = 0;
  virtual std::optional<DataSource> dataSource(DeviceId device, Scope scope) = 0;
  virtual std::optional<double> nominalSampleRate(DeviceId device) = 0;
  // The format a capture stream on the device's input delivers.
  virtual std::optional<StreamFormat> inputFormat(DeviceId device) = 0;
  virtual std::optional<DeviceId> defaultInput() = 0;
  virtual std::optional<DeviceId> defaultOutput() = 0;
  // Process ids of every client that is capturing from an input device right now.
  virtual std::optional<std::vector<pid_t>> processesRunningInput() = 0;

  virtual Permission microphonePermission() = 0;
  // Asks the user; `done` runs once on any thread with the answer.
  virtual void requestMicrophonePermission(std::function<void(bool granted)> done) = 0;

  // `listener` runs on a backend thread after each change of the kind. For sampleRate,
  // `device` names the device watched. Listeners must not block for long.
  virtual ListenerId addListener(Change change, std::function<void()> listener,
                                 DeviceId device = kNoDevice) = 0;

  // Capture from a device's input. Throws AudioError when the stream cannot be made.
  virtual std::unique_ptr<CaptureStream> openInput(DeviceId device, CaptureHandler handler) = 0;
  // Capture of what the output device `host` plays, mixed to one channel, under `name`.
  // Throws AudioError when the stream cannot be made.
  virtual std::unique_ptr<CaptureStream> openTap(DeviceId host, const std::string& name,
                                                 CaptureHandler handler) = 0;
  // Plays mono samples on the default output at `volume` (0...1). Throws AudioError.
  virtual std::unique_ptr<Playback> play(std::vector<float> samples, double sampleRate,
                                         float volume) = 0;

  // Why the last attempt to reach the audio server failed, while none has succeeded since;
  // none while it answers (and on systems without a server to reach).
  virtual std::optional<std::string> unreachable() { return std::nullopt; }
};

}  // namespace platform::audio
