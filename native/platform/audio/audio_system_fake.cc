#include "platform/audio/audio_system_fake.h"

#include <cmath>
#include <condition_variable>
#include <numbers>

namespace platform::audio {

struct FakeAudioSystem::Shared {
  explicit Shared(Clock& clock) : io("platform.audio.fake.io", clock) {}
  mutable std::mutex mutex;
  std::map<DeviceId, FakeDevice> devices;
  DeviceId nextDevice = 100;
  std::optional<DeviceId> defaultInput = kNoDevice, defaultOutput = kNoDevice;
  bool listReadable = true;
  std::optional<std::vector<pid_t>> inputPids = std::vector<pid_t>{};
  Permission permission = Permission::authorized;
  bool answer = true;
  int requests = 0;
  std::optional<int> failOpen, failStart;
  struct Listener {
    Change change;
    DeviceId device;
    std::function<void()> fn;
  };
  std::map<ListenerId, Listener> listeners;
  ListenerId nextListener = 0;
  struct Stream {
    DeviceId device;  // the host for taps
    bool tap;
    CaptureHandler handler;
  };
  std::map<uint64_t, Stream> running;  // started and not stopped
  uint64_t nextStream = 0;
  int tapsStarted = 0;
  std::string tapName;
  bool hung = false;
  std::condition_variable answering;
  // Holds `lock` (on mutex) once queries are answered again.
  void waitWhileHung(std::unique_lock<std::mutex>& lock) {
    answering.wait(lock, [&] { return !hung; });
  }
  SerialQueue io;  // the fake capture thread; declared last so it stops first
};

namespace {

class FakeCapture : public CaptureStream {
 public:
  FakeCapture(std::shared_ptr<FakeAudioSystem::Shared> shared, DeviceId device, bool tap, StreamFormat format,
              CaptureHandler handler)
      : shared_(std::move(shared)), device_(device), tap_(tap), format_(format), handler_(std::move(handler)) {}
  ~FakeCapture() override { stop(); }
  StreamFormat format() const override { return format_; }
  void start() override {
    std::lock_guard lock(shared_->mutex);
    if (shared_->failStart) {
      int status = *shared_->failStart;
      shared_->failStart.reset();
      throw AudioError("scripted start failure", status);
    }
    if (id_) return;
    id_ = ++shared_->nextStream;
    shared_->tapsStarted += tap_;
    shared_->running[*id_] = {device_, tap_, handler_};
  }
  void stop() override {
    auto drop = [this] {
      std::lock_guard lock(shared_->mutex);
      if (id_) shared_->running.erase(*id_);
      id_.reset();
    };
    // Waiting on the capture thread guarantees no handler call is under way afterwards.
    if (shared_->io.isCurrent()) drop();
    else shared_->io.sync(drop);
  }

 private:
  std::shared_ptr<FakeAudioSystem::Shared> shared_;
  DeviceId device_;
  bool tap_;
  StreamFormat format_;
  CaptureHandler handler_;
  std::optional<uint64_t> id_;
};

class FakePlayback : public Playback {
 public:
  bool finished() const override { return true; }
};

// Taps are chosen by host only when one is given.
int deliverTo(FakeAudioSystem::Shared& s, bool tap, DeviceId device, const FakeCycle& cycle) {
  return s.io.sync([&] {
    std::vector<std::pair<uint64_t, CaptureHandler>> targets;
    {
      std::lock_guard lock(s.mutex);
      for (const auto& [id, st] : s.running)
        if (st.tap == tap && ((tap && device == kNoDevice) || st.device == device)) targets.emplace_back(id, st.handler);
    }
    BufferList list;
    list.format = cycle.format;
    list.frames = cycle.frames;
    list.hostTime = cycle.hostTime;
    for (const auto& b : cycle.buffers) list.buffers.emplace_back(b.data(), b.size());
    int calls = 0;
    for (auto& [id, handler] : targets) {
      {
        std::lock_guard lock(s.mutex);
        if (!s.running.count(id)) continue;  // stopped by an earlier handler
      }
      handler(list, cycle.time);
      ++calls;
    }
    return calls;
  });
}

}  // namespace

FakeCycle FakeCycle::interleaved(StreamFormat format, std::vector<float> samples, std::optional<double> time) {
  FakeCycle c;
  c.format = format;
  c.format.interleaved = true;
  c.frames = format.channels ? static_cast<uint32_t>(samples.size() / format.channels) : 0;
  c.buffers.push_back(std::move(samples));
  c.time = time;
  return c;
}

FakeCycle FakeCycle::sine(StreamFormat format, uint32_t frames, double hz, float amplitude,
                          std::optional<double> time) {
  FakeCycle c;
  c.format = format;
  c.frames = frames;
  c.time = time;
  double start = time.value_or(0);
  auto sample = [&](uint32_t i) {
    return amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * (start + i) / format.sampleRate));
  };
  if (format.interleaved) {
    std::vector<float> b(static_cast<size_t>(frames) * format.channels);
    for (uint32_t i = 0; i < frames; ++i)
      for (uint32_t ch = 0; ch < format.channels; ++ch) b[i * format.channels + ch] = sample(i);
    c.buffers.push_back(std::move(b));
  } else {
    for (uint32_t ch = 0; ch < format.channels; ++ch) {
      std::vector<float> b(frames);
      for (uint32_t i = 0; i < frames; ++i) b[i] = sample(i);
      c.buffers.push_back(std::move(b));
    }
  }
  return c;
}

FakeAudioSystem::FakeAudioSystem(Clock& clock) : shared_(std::make_shared<Shared>(clock)) {}
FakeAudioSystem::~FakeAudioSystem() = default;

void FakeAudioSystem::notify(Change change, DeviceId device) {
  shared_->io.sync([&] {
    std::vector<std::function<void()>> fns;
    {
      std::lock_guard lock(shared_->mutex);
      for (const auto& [id, l] : shared_->listeners)
        if (l.change == change && (change != Change::sampleRate || l.device == device)) fns.push_back(l.fn);
    }
    for (auto& f : fns) f();
  });
}

DeviceId FakeAudioSystem::addDevice(FakeDevice device, DeviceId id) {
  {
    std::lock_guard lock(shared_->mutex);
    if (id == kNoDevice) id = shared_->nextDevice++;
    shared_->devices[id] = std::move(device);
  }
  notify(Change::deviceList, id);
  return id;
}

void FakeAudioSystem::removeDevice(DeviceId device) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->devices.erase(device);
    // A stream whose device went away ends, as on the real system.
    for (auto it = shared_->running.begin(); it != shared_->running.end();)
      it = (!it->second.tap && it->second.device == device) ? shared_->running.erase(it) : std::next(it);
  }
  notify(Change::deviceList, device);
}

void FakeAudioSystem::setDefaultInput(std::optional<DeviceId> device) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->defaultInput = device;
  }
  notify(Change::defaultInput, device.value_or(kNoDevice));
}

void FakeAudioSystem::setDefaultOutput(std::optional<DeviceId> device) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->defaultOutput = device;
  }
  notify(Change::defaultOutput, device.value_or(kNoDevice));
}

void FakeAudioSystem::setSampleRate(DeviceId device, double rate) {
  {
    std::lock_guard lock(shared_->mutex);
    auto it = shared_->devices.find(device);
    if (it == shared_->devices.end()) return;
    it->second.format.sampleRate = rate;
  }
  notify(Change::sampleRate, device);
}

void FakeAudioSystem::setDeviceListReadable(bool readable) {
  std::lock_guard lock(shared_->mutex);
  shared_->listReadable = readable;
}

void FakeAudioSystem::setProcessesRunningInput(std::optional<std::vector<pid_t>> pids) {
  std::lock_guard lock(shared_->mutex);
  shared_->inputPids = std::move(pids);
}

void FakeAudioSystem::setPermission(Permission permission, bool answerWhenAsked) {
  std::lock_guard lock(shared_->mutex);
  shared_->permission = permission;
  shared_->answer = answerWhenAsked;
}

void FakeAudioSystem::failNextOpen(int status) {
  std::lock_guard lock(shared_->mutex);
  shared_->failOpen = status;
}

void FakeAudioSystem::failNextStart(int status) {
  std::lock_guard lock(shared_->mutex);
  shared_->failStart = status;
}

int FakeAudioSystem::deliver(DeviceId device, const FakeCycle& cycle) { return deliverTo(*shared_, false, device, cycle); }
int FakeAudioSystem::deliverTap(const FakeCycle& cycle) { return deliverTo(*shared_, true, kNoDevice, cycle); }
int FakeAudioSystem::deliverTap(DeviceId host, const FakeCycle& cycle) { return deliverTo(*shared_, true, host, cycle); }

void FakeAudioSystem::hangQueries(bool hang) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->hung = hang;
  }
  shared_->answering.notify_all();
}

void FakeAudioSystem::scheduleDeliver(DeviceId device, Clock::duration delay, FakeCycle cycle) {
  std::weak_ptr<Shared> weak = shared_;
  shared_->io.asyncAfter(delay, [weak, device, cycle = std::move(cycle)] {
    if (auto s = weak.lock()) deliverTo(*s, device == kNoDevice, device, cycle);
  });
}

void FakeAudioSystem::poke() { shared_->io.poke(); }

int FakeAudioSystem::runningInputs(DeviceId device) const {
  std::lock_guard lock(shared_->mutex);
  int n = 0;
  for (const auto& [id, st] : shared_->running) n += (!st.tap && st.device == device);
  return n;
}

int FakeAudioSystem::runningTaps() const {
  std::lock_guard lock(shared_->mutex);
  int n = 0;
  for (const auto& [id, st] : shared_->running) n += st.tap;
  return n;
}

int FakeAudioSystem::tapsStarted() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->tapsStarted;
}

void FakeAudioSystem::loseServer() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->running.clear();
  }
  notify(Change::serverLost, kNoDevice);
}

void FakeAudioSystem::restoreServer() { notify(Change::serverRestarted, kNoDevice); }

int FakeAudioSystem::listeners(Change change) const {
  std::lock_guard lock(shared_->mutex);
  int n = 0;
  for (const auto& [id, l] : shared_->listeners) n += l.change == change;
  return n;
}

std::string FakeAudioSystem::lastTapName() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->tapName;
}

int FakeAudioSystem::permissionRequests() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->requests;
}

std::optional<std::vector<DeviceId>> FakeAudioSystem::devices() {
  std::unique_lock lock(shared_->mutex);
  shared_->waitWhileHung(lock);
  if (!shared_->listReadable) return std::nullopt;
  std::vector<DeviceId> ids;
  for (const auto& [id, d] : shared_->devices) ids.push_back(id);
  return ids;
}

#define FAKE_FIELD(expr)                                    \
  std::unique_lock lock(shared_->mutex);                    \
  shared_->waitWhileHung(lock);                             \
  auto it = shared_->devices.find(device);                  \
  if (it == shared_->devices.end()) return std::nullopt;    \
  const FakeDevice& d = it->second;                         \
  return expr;

std::optional<uint32_t> FakeAudioSystem::streamCount(DeviceId device, Scope scope) {
  FAKE_FIELD(scope == Scope::input ? d.inputStreams : d.outputStreams)
}
std::optional<std::string> FakeAudioSystem::deviceUid(DeviceId device) { FAKE_FIELD(d.uid) }
std::optional<std::string> FakeAudioSystem::deviceName(DeviceId device) { FAKE_FIELD(d.name) }
std::optional<Transport> FakeAudioSystem::transport(DeviceId device) { FAKE_FIELD(d.transport) }
std::optional<DataSource> FakeAudioSystem::dataSource(DeviceId device, Scope scope) {
  FAKE_FIELD(scope == Scope::output ? d.outputDataSource : std::nullopt)
}
std::optional<double> FakeAudioSystem::nominalSampleRate(DeviceId device) {
  FAKE_FIELD(std::optional<double>(d.format.sampleRate))
}
std::optional<StreamFormat> FakeAudioSystem::inputFormat(DeviceId device) {
  FAKE_FIELD(d.inputStreams ? std::optional<StreamFormat>(d.format) : std::nullopt)
}
#undef FAKE_FIELD

std::optional<DeviceId> FakeAudioSystem::defaultInput() {
  std::unique_lock lock(shared_->mutex);
  shared_->waitWhileHung(lock);
  return shared_->defaultInput;
}

std::optional<DeviceId> FakeAudioSystem::defaultOutput() {
  std::unique_lock lock(shared_->mutex);
  shared_->waitWhileHung(lock);
  return shared_->defaultOutput;
}

std::optional<std::vector<pid_t>> FakeAudioSystem::processesRunningInput() {
  std::unique_lock lock(shared_->mutex);
  shared_->waitWhileHung(lock);
  return shared_->inputPids;
}

Permission FakeAudioSystem::microphonePermission() {
  std::lock_guard lock(shared_->mutex);
  return shared_->permission;
}

void FakeAudioSystem::requestMicrophonePermission(std::function<void(bool)> done) {
  bool answer;
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->requests;
    answer = shared_->answer;
    shared_->permission = answer ? Permission::authorized : Permission::denied;
  }
  shared_->io.async([done = std::move(done), answer] { done(answer); });
}

ListenerId FakeAudioSystem::addListener(Change change, std::function<void()> listener, DeviceId device) {
  std::lock_guard lock(shared_->mutex);
  ListenerId id = ++shared_->nextListener;
  shared_->listeners[id] = {change, device, std::move(listener)};
  return id;
}

std::unique_ptr<CaptureStream> FakeAudioSystem::openInput(DeviceId device, CaptureHandler handler) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->failOpen) {
    int status = *shared_->failOpen;
    shared_->failOpen.reset();
    throw AudioError("scripted open failure", status);
  }
  auto it = shared_->devices.find(device);
  if (it == shared_->devices.end() || it->second.inputStreams == 0)
    throw AudioError("no such input device", -2);
  return std::make_unique<FakeCapture>(shared_, device, false, it->second.format, std::move(handler));
}

std::unique_ptr<CaptureStream> FakeAudioSystem::openTap(DeviceId host, const std::string& name, CaptureHandler handler) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->failOpen) {
    int status = *shared_->failOpen;
    shared_->failOpen.reset();
    throw AudioError("scripted open failure", status);
  }
  auto it = shared_->devices.find(host);
  if (it == shared_->devices.end() || it->second.outputStreams == 0)
    throw AudioError("no such output device", -2);
  shared_->tapName = name;
  StreamFormat mono{it->second.format.sampleRate, 1, true};
  return std::make_unique<FakeCapture>(shared_, host, true, mono, std::move(handler));
}

std::unique_ptr<Playback> FakeAudioSystem::play(std::vector<float>, double, float) {
  return std::make_unique<FakePlayback>();
}

}  // namespace platform::audio
