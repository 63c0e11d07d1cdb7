#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/audio/audio_system.h"
#include "platform/concurrency/clock.h"
#include "platform/concurrency/serial_queue.h"

namespace platform::audio {

// A scripted device for FakeAudioSystem. Absent optionals read as failures.
struct FakeDevice {
  std::optional<std::string> uid;
  std::optional<std::string> name;
  uint32_t inputStreams = 0;
  uint32_t outputStreams = 0;
  std::optional<Transport> transport = Transport::builtIn;
  std::optional<DataSource> outputDataSource;
  StreamFormat format{48000, 1, true};
};

// One scripted capture cycle: the buffers as the stream would deliver them and their time.
struct FakeCycle {
  StreamFormat format;
  uint32_t frames = 0;
  std::vector<std::vector<float>> buffers;
  std::optional<double> time;
  // When its first frame was captured, as the system says; none leaves it to the receiver.
  std::optional<Clock::time_point> hostTime;

  // Interleaved samples (frames x channels) as one cycle.
  static FakeCycle interleaved(StreamFormat format, std::vector<float> samples, std::optional<double> time);
  // A sine of `hz` at `amplitude` on every channel, in the buffer layout the format names.
  static FakeCycle sine(StreamFormat format, uint32_t frames, double hz, float amplitude,
                        std::optional<double> time);
};

// Deterministic audio system for tests: scripted devices, defaults, failures and permission;
// capture handlers run on one fake capture thread when the test delivers cycles.
class FakeAudioSystem : public AudioSystem {
 public:
  explicit FakeAudioSystem(Clock& clock = SteadyClock::shared());
  ~FakeAudioSystem() override;

  // Scripting. Changes notify listeners on the fake capture thread before returning.
  // `id`: under that number, as a system that numbers its devices afresh may give a device
  // that came back the number it had (none: the next unused one).
  DeviceId addDevice(FakeDevice device, DeviceId id = kNoDevice);
  void removeDevice(DeviceId device);
  void setDefaultInput(std::optional<DeviceId> device);
  void setDefaultOutput(std::optional<DeviceId> device);
  void setSampleRate(DeviceId device, double rate);
  void setDeviceListReadable(bool readable);
  void setProcessesRunningInput(std::optional<std::vector<pid_t>> pids);
  void setPermission(Permission permission, bool answerWhenAsked = true);
  // The next openInput/openTap throws AudioError with this status.
  void failNextOpen(int status);
  // The next start() of a stream throws AudioError with this status.
  void failNextStart(int status);

  // Delivers a cycle to every running stream on `device` (or every running tap, or those on
  // the output `host`). Returns the number of handlers called. Runs on the fake capture thread
  // and waits for it.
  int deliver(DeviceId device, const FakeCycle& cycle);
  int deliverTap(const FakeCycle& cycle);
  int deliverTap(DeviceId host, const FakeCycle& cycle);
  // The sound server goes away (every stream ends, serverLost) and comes back (serverRestarted).
  void loseServer();
  void restoreServer();
  // While set, every query waits, as on a sound server that stopped answering.
  void hangQueries(bool hang);
  // Delivers later on the clock given at construction (advance a ManualClock, then poke()).
  void scheduleDeliver(DeviceId device, Clock::duration delay, FakeCycle cycle);
  void poke();

  int runningInputs(DeviceId device) const;
  int runningTaps() const;
  // Taps started so far.
  int tapsStarted() const;
  // Listeners installed for changes of the kind.
  int listeners(Change change) const;
  std::string lastTapName() const;
  int permissionRequests() const;

  // AudioSystem
  std::optional<std::vector<DeviceId>> devices() override;
  std::optional<uint32_t> streamCount(DeviceId device, Scope scope) override;
  std::optional<std::string> deviceUid(DeviceId device) override;
  std::optional<std::string> deviceName(DeviceId device) override;
  std::optional<Transport> transport(DeviceId device) override;
  std::optional<DataSource> dataSource(DeviceId device, Scope scope) override;
  std::optional<double> nominalSampleRate(DeviceId device) override;
  std::optional<StreamFormat> inputFormat(DeviceId device) override;
  std::optional<DeviceId> defaultInput() override;
  std::optional<DeviceId> defaultOutput() override;
  std::optional<std::vector<pid_t>> processesRunningInput() override;
  Permission microphonePermission() override;
  void requestMicrophonePermission(std::function<void(bool)> done) override;
  ListenerId addListener(Change change, std::function<void()> listener, DeviceId device) override;
  std::unique_ptr<CaptureStream> openInput(DeviceId device, CaptureHandler handler) override;
  std::unique_ptr<CaptureStream> openTap(DeviceId host, const std::string& name, CaptureHandler handler) override;
  std::unique_ptr<Playback> play(std::vector<float> samples, double sampleRate, float volume) override;

  struct Shared;

 private:
  void notify(Change change, DeviceId device);
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform::audio
