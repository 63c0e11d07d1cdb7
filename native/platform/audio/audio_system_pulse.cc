#include "platform/audio/audio_system_pulse.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "platform/audio/stream_timeline.h"
#include "platform/base/processors.h"
#include "platform/concurrency/serial_queue.h"

namespace platform::audio {
namespace {

// Sinks and sources have separate index spaces; even ids are sinks, odd ids sources.
DeviceId sinkId(uint32_t index) { return 2 * index + 2; }
DeviceId sourceId(uint32_t index) { return 2 * index + 3; }

struct DeviceInfo {
  DeviceId id = 0;
  bool sink = false;
  uint32_t index = 0;
  std::string name;
  std::string description;
  pa_sample_spec spec{};
  pa_channel_map map{};
  std::string monitorSource;  // sinks: the source that carries what they play
  std::string bus, api, cls, formFactor;
  bool nodeVirtual = false;  // PipeWire's mark of a device with no hardware behind it
  std::string factory;       // what made the device, on PipeWire
  std::string activePort;
  bool hasPort = false;
};

struct Snapshot {
  std::vector<DeviceInfo> devices;  // sinks and non-monitor sources, by id
  std::set<std::string> monitors;   // names of monitor sources
  std::string defaultSink, defaultSource;

  const DeviceInfo* find(DeviceId id) const {
    for (const auto& d : devices)
      if (d.id == id) return &d;
    return nullptr;
  }
  const DeviceInfo* findName(const std::string& name, bool sink) const {
    for (const auto& d : devices)
      if (d.sink == sink && d.name == name) return &d;
    return nullptr;
  }
};

std::string prop(pa_proplist* p, const char* key) {
  const char* v = p ? pa_proplist_gets(p, key) : nullptr;
  return v ? v : "";
}

template <typename Info>
DeviceInfo describeDevice(const Info* i, bool sink) {
  DeviceInfo d;
  d.sink = sink;
  d.index = i->index;
  d.id = sink ? sinkId(i->index) : sourceId(i->index);
  d.name = i->name ? i->name : "";
  d.description = i->description ? i->description : "";
  d.spec = i->sample_spec;
  d.map = i->channel_map;
  d.bus = prop(i->proplist, PA_PROP_DEVICE_BUS);
  d.api = prop(i->proplist, PA_PROP_DEVICE_API);
  d.cls = prop(i->proplist, PA_PROP_DEVICE_CLASS);
  d.formFactor = prop(i->proplist, PA_PROP_DEVICE_FORM_FACTOR);
  d.nodeVirtual = prop(i->proplist, "node.virtual") == "true";
  d.factory = prop(i->proplist, "factory.name");
  if (i->active_port && i->active_port->name) {
    d.hasPort = true;
    d.activePort = i->active_port->name;
  }
  return d;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

Transport transportOf(const DeviceInfo& d) {
  std::string port = lower(d.activePort);
  if (d.bus == "bluetooth" || d.api == "bluez") return Transport::bluetooth;
  if (d.bus == "usb") return Transport::usb;
  if (port.find("displayport") != std::string::npos) return Transport::displayPort;
  if (port.find("hdmi") != std::string::npos) return Transport::hdmi;
  if (d.api == "raop" || d.api == "airplay") return Transport::airPlay;
  if (d.bus == "pci" || d.bus == "platform" || d.formFactor == "internal") return Transport::builtIn;
  // PulseAudio classes its null and filter devices; PipeWire marks virtual nodes, and its null
  // sinks come from the null-audio-sink factory with no class at all.
  if (d.cls == "abstract" || d.cls == "filter" || d.api == "null" || d.nodeVirtual ||
      d.factory == "support.null-audio-sink")
    return Transport::virtualDevice;
  if (d.bus.empty() && d.api.empty() && d.cls.empty()) return Transport::unknown;
  return Transport::other;
}

// Owns the threaded main loop; streams share it so it outlives every stream.
struct Loop {
  // How long the server has to answer a request. After one it left unanswered (a stalled or
  // frozen daemon) the next requests get only a short try until it answers again, so a series
  // of queries fails fast instead of waiting out the full time each. Only for as long again,
  // though: a server that is slow rather than frozen (one still starting, on a loaded machine)
  // may never answer within the short try, and would never be heard from again.
  static constexpr std::chrono::milliseconds kAnswerTime{2000};
  static constexpr std::chrono::milliseconds kRetryTime{100};

  pa_threaded_mainloop* ml = pa_threaded_mainloop_new();
  bool unanswered = false;  // under the loop lock...
  std::chrono::steady_clock::time_point unansweredAt{};  // ...since a full try ended then

  Loop() { pa_threaded_mainloop_start(ml); }
  ~Loop() {
    pa_threaded_mainloop_stop(ml);
    pa_threaded_mainloop_free(ml);
  }

  // Waits (loop lock held, not on the loop thread) until the server has answered: `answered()`
  // holds. False when it did not in time.
  template <typename Answered>
  bool awaitServer(Answered answered);
};

// Holds the loop lock unless we already are on the loop's own thread.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* ml) : ml_(ml), held_(!pa_threaded_mainloop_in_thread(ml)) {
    if (held_) pa_threaded_mainloop_lock(ml_);
  }
  ~LoopLock() {
    if (held_) pa_threaded_mainloop_unlock(ml_);
  }
  bool held() const { return held_; }

 private:
  pa_threaded_mainloop* ml_;
  bool held_;
};

using SteadyTime = std::chrono::steady_clock::time_point;
const SteadyTime& processEpoch() {
  static const SteadyTime epoch = std::chrono::steady_clock::now();
  return epoch;
}

// Waits (loop lock held, not on the loop thread) until `done()` holds or `limit` has passed;
// returns done(). The server may stop answering (a stalled or frozen daemon): nothing waits on it
// for ever.
template <typename Done>
bool waitLocked(pa_threaded_mainloop* ml, Done done, std::chrono::milliseconds limit) {
  if (done()) return true;
  struct Wake {
    pa_threaded_mainloop* ml;
    bool expired = false;
  } wake{ml};
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(ml);
  timeval tv;
  pa_timeval_add(pa_gettimeofday(&tv), static_cast<pa_usec_t>(limit.count()) * PA_USEC_PER_MSEC);
  pa_time_event* timer = api->time_new(
      api, &tv,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* ud) {
        auto* w = static_cast<Wake*>(ud);
        w->expired = true;
        pa_threaded_mainloop_signal(w->ml, 0);
      },
      &wake);
  while (!done() && !wake.expired) pa_threaded_mainloop_wait(ml);
  api->time_free(timer);
  return done();
}

template <typename Answered>
bool Loop::awaitServer(Answered answered) {
  const bool shortTry = unanswered && std::chrono::steady_clock::now() - unansweredAt < kAnswerTime;
  const bool done = waitLocked(ml, answered, shortTry ? kRetryTime : kAnswerTime);
  if (!done && !shortTry) unansweredAt = std::chrono::steady_clock::now();
  unanswered = !done;
  return done;
}

class PulseAudioSystem;

// Fragments of a monitored output: short ones also cap the output's latency, and with it how
// much of a stream that joins a playing sink its rewind keeps from the monitor.
constexpr std::chrono::microseconds kTapFragment{20000};
// A microphone has no such concern: longer fragments wake the process five times less often.
constexpr std::chrono::microseconds kInputFragment{100000};

// Capture in the source's own layout; with `mono`, its channels are averaged into one here. A
// server asked for mono mixes by its own rule, and the rules differ: PulseAudio averages,
// PipeWire sums at -3 dB (a stereo call 3 dB too loud, full scale clipped).
class PulseCapture : public CaptureStream {
 public:
  PulseCapture(std::shared_ptr<Loop> loop, pa_context* ctx, std::string source, std::string name,
               pa_sample_spec spec, const pa_channel_map* map, std::chrono::microseconds fragment,
               bool mono, CaptureHandler handler)
      : loop_(std::move(loop)), source_(std::move(source)), spec_(spec), fragment_(fragment),
        channels_(mono ? 1 : spec.channels), timeline_(spec.rate, processEpoch()), handler_(std::move(handler)) {
    format_ = {static_cast<double>(spec.rate), channels_, true};
    stream_ = pa_stream_new(ctx, name.c_str(), &spec_, map);
    if (!stream_) throw AudioError(pa_strerror(pa_context_errno(ctx)), -pa_context_errno(ctx));
    pa_stream_set_state_callback(stream_, &PulseCapture::onState, this);
    pa_stream_set_read_callback(stream_, &PulseCapture::onRead, this);
    pa_stream_set_latency_update_callback(stream_, &PulseCapture::onTiming, this);
  }
  ~PulseCapture() override {
    stop();
    LoopLock lock(loop_->ml);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
    pa_stream_unref(stream_);
  }

  StreamFormat format() const override { return format_; }

  void start() override {
    LoopLock lock(loop_->ml);
    if (!lock.held()) throw AudioError("can't start a stream from the audio thread", -PA_ERR_BADSTATE);
    if (pa_stream_get_state(stream_) != PA_STREAM_UNCONNECTED)
      throw AudioError("the stream was already started", -PA_ERR_BADSTATE);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // With ADJUST_LATENCY the fragment is also the device's latency (see kTapFragment).
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(fragment_.count()), &spec_));
    // The recorder picks devices itself: a stream whose device goes away ends, it is not moved.
    // The server's reports of what it has written tell how much waits for a reader held up.
    auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_AUTO_TIMING_UPDATE);
    running_ = true;
    if (pa_stream_connect_record(stream_, source_.c_str(), &attr, flags) < 0) {
      running_ = false;
      int err = pa_context_errno(pa_stream_get_context(stream_));
      throw AudioError(pa_strerror(err), -err);
    }
    bool answered = loop_->awaitServer([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; });
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
      if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_))
        timeline_.limitQueue(static_cast<double>(granted->maxlength) / static_cast<double>(pa_frame_size(&spec_)));
      return;
    }
    running_ = false;
    int err = answered ? pa_context_errno(pa_stream_get_context(stream_)) : PA_ERR_TIMEOUT;
    if (err == 0) err = PA_ERR_UNKNOWN;
    pa_stream_disconnect(stream_);
    throw AudioError(pa_strerror(err), -err);
  }

  void stop() override {
    LoopLock lock(loop_->ml);
    // What waits for a decision is placed as well as can be told now: the capture ends.
    if (running_) deliverHeld(timeline_.flush(std::chrono::steady_clock::now()));
    running_ = false;
    held_.clear();
    heldOffset_ = 0;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_->ml);
    if (timer_) {
      api->time_free(timer_);
      timer_ = nullptr;
    }
    if (askTimer_) {
      api->time_free(askTimer_);
      askTimer_ = nullptr;
    }
    pa_stream_state_t st = pa_stream_get_state(stream_);
    if (st == PA_STREAM_READY || st == PA_STREAM_CREATING) pa_stream_disconnect(stream_);
  }

 private:
  static void onState(pa_stream* s, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    pa_threaded_mainloop_signal(self->loop_->ml, 0);
  }

  // On the loop thread with its lock held: hands every fragment to the handler and drops it.
  // A hole (no data but a size) is what the server skipped: it is delivered as silence in its
  // place, so the frames after it keep their times and nothing downstream has to guess.
  // Fragments the timeline cannot place yet wait (copied) until it can.
  static void onRead(pa_stream* s, size_t, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    size_t frameBytes = pa_frame_size(&self->spec_);
    double kept = self->keptWaiting();
    for (;;) {
      size_t readable = pa_stream_readable_size(s);
      if (readable == 0 || readable == static_cast<size_t>(-1)) break;
      const void* data = nullptr;
      size_t nbytes = 0;
      if (pa_stream_peek(s, &data, &nbytes) < 0 || nbytes == 0) break;
      size_t frames = nbytes / frameBytes;
      if (frames > 0 && self->running_) {
        size_t backlog = (readable > nbytes ? readable - nbytes : 0) / frameBytes;
        const float* samples = static_cast<const float*>(data);
        size_t count = frames * self->channels_;
        if (!samples) {
          if (self->silence_.size() < count) self->silence_.resize(count, 0.f);
          samples = self->silence_.data();
        } else if (self->channels_ != self->spec_.channels) {
          samples = self->mix(samples, frames);
        }
        auto now = std::chrono::steady_clock::now();
        self->timeline_.arrive(now, static_cast<uint32_t>(frames), backlog, std::exchange(kept, 0.0));
        auto pieces = self->timeline_.place(now);
        if (self->held_.empty() && pieces.size() == 1 && pieces[0].frames == frames) {
          if (pieces[0].position) self->deliver(samples, static_cast<uint32_t>(frames), *pieces[0].position);
        } else {
          self->held_.emplace_back(samples, samples + count);
          self->deliverHeld(pieces);
        }
      }
      pa_stream_drop(s);
    }
    self->scheduleDecision();
  }

  // Seconds the loop thread was ready to run but kept from a processor since it last looked: a
  // starved reader's waits are no sign of an empty queue. It looks at most every 20 ms (a
  // reader held to a sliver of a processor has little to spare), so before any wait long
  // enough to matter.
  double keptWaiting() {
    auto now = std::chrono::steady_clock::now();
    if (waitingSeen_ && now - waitingLookedAt_ < std::chrono::milliseconds(20)) return 0;
    auto total = platform::threadWaitingTime();
    if (!total) return 0;
    double kept = waitingSeen_ ? std::max(0.0, *total - *waitingSeen_) : 0.0;
    waitingSeen_ = total;
    waitingLookedAt_ = now;
    return kept;
  }

  // The mean of each frame's channels, valid until the next call.
  const float* mix(const float* samples, size_t frames) {
    const size_t n = spec_.channels;
    mixed_.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (size_t c = 0; c < n; ++c) sum += samples[f * n + c];
      mixed_[f] = sum / static_cast<float>(n);
    }
    return mixed_.data();
  }

  void deliver(const float* samples, uint32_t frames, double position) {
    BufferList list;
    list.format = format_;
    list.frames = frames;
    list.hostTime = processEpoch() + std::chrono::duration_cast<SteadyTime::duration>(
                                         std::chrono::duration<double>(position / spec_.rate));
    list.buffers.emplace_back(samples, static_cast<size_t>(frames) * channels_);
    handler_(list, position);
  }

  // Hands over the oldest waiting frames, piece by piece; a piece without a place is dropped.
  void deliverHeld(const std::vector<StreamTimeline::Piece>& pieces) {
    for (const auto& piece : pieces) {
      if (held_.empty() || !running_) return;
      const std::vector<float>& samples = held_.front();
      size_t from = heldOffset_ * channels_;
      if (piece.position) deliver(samples.data() + from, piece.frames, *piece.position);
      heldOffset_ += piece.frames;
      if (heldOffset_ * channels_ >= samples.size()) {
        held_.pop_front();
        heldOffset_ = 0;
      }
    }
  }

  // On the loop thread: the server's report of what it has written to the stream so far (it
  // tells how much waits for a reader that was held up). Held fragments ask for a fresh one.
  static void onTiming(pa_stream* s, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    const pa_timing_info* info = pa_stream_get_timing_info(s);
    if (!self->running_ || !info || info->write_index_corrupt) return;
    // As of when the server said so: the report may have waited for a reader held up.
    auto now = std::chrono::steady_clock::now();
    auto said = now - std::chrono::microseconds(std::min<pa_usec_t>(info->transport_usec, 2000000));
    self->timeline_.written(said, now, static_cast<double>(info->write_index) / static_cast<double>(pa_frame_size(&self->spec_)));
    self->deliverHeld(self->timeline_.place(now));
    self->scheduleDecision();
  }
  // One report each few milliseconds is all the timeline can use: asked for again the moment
  // each answer comes, while frames are held, they cost both processes thousands of round trips
  // a second on a machine that is short of processor time already.
  static constexpr std::chrono::milliseconds kAskEvery{5};
  void askForTiming() {
    if (asking_ || timeline_.held() == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAsked_ < kAskEvery) {
      arm(askTimer_, lastAsked_ + kAskEvery, &PulseCapture::onAskDue);
      return;
    }
    pa_operation* op = pa_stream_update_timing_info(
        stream_, [](pa_stream* s, int, void* ud) {
          static_cast<PulseCapture*>(ud)->asking_ = false;
          onTiming(s, ud);
        },
        this);
    if (!op) return;
    asking_ = true;
    lastAsked_ = now;
    timeline_.asked(now);
    pa_operation_unref(op);
  }
  static void onAskDue(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    api->time_free(e);
    self->askTimer_ = nullptr;
    if (self->running_) self->askForTiming();
  }

  // While fragments wait, the timeline decides where they lie by a deadline at the latest,
  // whether or not more arrive.
  void scheduleDecision() {
    askForTiming();
    auto due = timeline_.due();
    if (!due || !running_) {
      if (timer_) pa_threaded_mainloop_get_api(loop_->ml)->time_free(timer_);
      timer_ = nullptr;
      return;
    }
    arm(timer_, *due, &PulseCapture::onDecisionDue);
  }

  // Sets `timer` to go off at `at` on the loop, making it if there is none.
  void arm(pa_time_event*& timer, std::chrono::steady_clock::time_point at, pa_time_event_cb_t fired) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_->ml);
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(at - std::chrono::steady_clock::now());
    timeval tv;
    pa_timeval_add(pa_gettimeofday(&tv), static_cast<pa_usec_t>(std::max<int64_t>(0, wait.count())));
    if (timer) {
      api->time_restart(timer, &tv);
    } else {
      timer = api->time_new(api, &tv, fired, this);
    }
  }

  static void onDecisionDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    if (self->running_) self->deliverHeld(self->timeline_.place(std::chrono::steady_clock::now()));
    self->scheduleDecision();
  }

  std::shared_ptr<Loop> loop_;
  std::string source_;
  pa_sample_spec spec_;
  std::chrono::microseconds fragment_;
  uint32_t channels_;  // delivered: the source's, or one when mixed here
  StreamFormat format_;
  StreamTimeline timeline_;  // the fields below are read and written under the loop lock
  CaptureHandler handler_;
  pa_stream* stream_ = nullptr;
  bool running_ = false;
  std::vector<float> silence_;  // zeros standing in for holes; only grows
  std::vector<float> mixed_;    // the last fragment mixed to mono
  std::deque<std::vector<float>> held_;  // fragments the timeline has not placed yet
  size_t heldOffset_ = 0;                // frames of the first of them already handed on
  std::optional<double> waitingSeen_;    // the loop thread's waiting time when it last looked...
  std::chrono::steady_clock::time_point waitingLookedAt_;  // ...and when
  bool asking_ = false;                  // for a report of what the server has written
  pa_time_event* timer_ = nullptr;
  std::chrono::steady_clock::time_point lastAsked_;  // when a report was last asked for
  pa_time_event* askTimer_ = nullptr;                // asks again once kAskEvery has passed
};

class PulsePlayback : public Playback {
 public:
  PulsePlayback(std::shared_ptr<Loop> loop, pa_context* ctx, std::vector<float> samples, double rate,
                float volume)
      : loop_(std::move(loop)), samples_(std::move(samples)) {
    LoopLock lock(loop_->ml);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(rate), 1};
    stream_ = pa_stream_new(ctx, "Orvik sound check", &spec, nullptr);
    if (!stream_) throw AudioError(pa_strerror(pa_context_errno(ctx)), -pa_context_errno(ctx));
    pa_stream_set_write_callback(stream_, &PulsePlayback::onWrite, this);
    pa_cvolume vol;
    pa_cvolume_set(&vol, 1, pa_sw_volume_from_linear(std::clamp(volume, 0.0f, 1.0f)));
    if (pa_stream_connect_playback(stream_, nullptr, nullptr, PA_STREAM_NOFLAGS, &vol, nullptr) < 0) {
      int err = pa_context_errno(ctx);
      pa_stream_unref(stream_);
      stream_ = nullptr;
      throw AudioError(pa_strerror(err), -err);
    }
  }
  ~PulsePlayback() override {
    LoopLock lock(loop_->ml);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  bool finished() const override { return finished_.load(); }

 private:
  static void onWrite(pa_stream* s, size_t nbytes, void* ud) {
    auto* self = static_cast<PulsePlayback*>(ud);
    size_t left = (self->samples_.size() - self->offset_) * sizeof(float);
    size_t n = std::min(nbytes, left) / sizeof(float) * sizeof(float);
    if (n > 0) {
      pa_stream_write(s, self->samples_.data() + self->offset_, n, nullptr, 0, PA_SEEK_RELATIVE);
      self->offset_ += n / sizeof(float);
    }
    if (self->offset_ >= self->samples_.size() && !self->draining_) {
      self->draining_ = true;
      pa_operation* op = pa_stream_drain(s, &PulsePlayback::onDrained, self);
      if (op) pa_operation_unref(op);
    }
  }
  static void onDrained(pa_stream*, int, void* ud) { static_cast<PulsePlayback*>(ud)->finished_ = true; }

  std::shared_ptr<Loop> loop_;
  std::vector<float> samples_;
  size_t offset_ = 0;
  bool draining_ = false;
  std::atomic<bool> finished_{false};
  pa_stream* stream_ = nullptr;
};

class PulseAudioSystem : public AudioSystem {
 public:
  PulseAudioSystem(std::optional<std::string> server, std::string clientName)
      : server_(std::move(server)), client_(std::move(clientName)), loop_(std::make_shared<Loop>()) {
    LoopLock lock(loop_->ml);
    connectLocked();
  }

  ~PulseAudioSystem() override {
    {
      LoopLock lock(loop_->ml);
      closing_ = true;
      dropContextLocked();
    }
    events_.reset();  // joins the notice thread before the rest goes
  }

  std::optional<std::vector<DeviceId>> devices() override {
    auto s = snapshot();
    if (!s) return std::nullopt;
    std::vector<DeviceId> ids;
    for (const auto& d : s->devices) ids.push_back(d.id);
    return ids;
  }

  std::optional<uint32_t> streamCount(DeviceId device, Scope scope) override {
    auto s = snapshot();
    const DeviceInfo* d = s ? s->find(device) : nullptr;
    if (!d) return std::nullopt;
    return (d->sink == (scope == Scope::output)) ? 1u : 0u;
  }

  std::optional<std::string> deviceUid(DeviceId device) override {
    return field(device, [](const DeviceInfo& d) { return d.name; });
  }
  std::optional<std::string> deviceName(DeviceId device) override {
    return field(device, [](const DeviceInfo& d) { return d.description; });
  }
  std::optional<Transport> transport(DeviceId device) override {
    return field(device, [](const DeviceInfo& d) { return transportOf(d); });
  }
  std::optional<DataSource> dataSource(DeviceId device, Scope scope) override {
    auto s = snapshot();
    const DeviceInfo* d = s ? s->find(device) : nullptr;
    if (!d || !d->hasPort || d->sink != (scope == Scope::output)) return std::nullopt;
    std::string port = lower(d->activePort);
    if (port.find("headphone") != std::string::npos) return DataSource::headphones;
    if (port.find("speaker") != std::string::npos) return DataSource::speakers;
    return DataSource::other;
  }
  std::optional<double> nominalSampleRate(DeviceId device) override {
    return field(device, [](const DeviceInfo& d) { return static_cast<double>(d.spec.rate); });
  }
  std::optional<StreamFormat> inputFormat(DeviceId device) override {
    auto s = snapshot();
    const DeviceInfo* d = s ? s->find(device) : nullptr;
    if (!d || d->sink) return std::nullopt;
    return StreamFormat{static_cast<double>(d->spec.rate), d->spec.channels, true};
  }
  std::optional<DeviceId> defaultInput() override {
    auto s = snapshot();
    if (!s) return std::nullopt;
    // A monitor is no microphone: when the server's default source is one, there is none.
    const DeviceInfo* d = s->findName(s->defaultSource, false);
    return d ? d->id : kNoDevice;
  }
  std::optional<DeviceId> defaultOutput() override {
    auto s = snapshot();
    if (!s) return std::nullopt;
    const DeviceInfo* d = s->findName(s->defaultSink, true);
    return d ? d->id : kNoDevice;
  }

  std::optional<std::vector<pid_t>> processesRunningInput() override {
    LoopLock lock(loop_->ml);
    if (!lock.held() || !readyLocked()) return std::nullopt;
    struct Output {
      uint32_t source;
      bool corked;
      std::string pid;
    };
    struct Collect {
      pa_threaded_mainloop* ml;
      std::map<uint32_t, bool> monitorByIndex;
      std::vector<Output> outputs;
    } c{loop_->ml, {}, {}};
    bool ok = runLocked(pa_context_get_source_info_list(
                  ctx_,
                  [](pa_context*, const pa_source_info* i, int eol, void* ud) {
                    auto* c = static_cast<Collect*>(ud);
                    if (eol == 0 && i) c->monitorByIndex[i->index] = i->monitor_of_sink != PA_INVALID_INDEX;
                    if (eol != 0) pa_threaded_mainloop_signal(c->ml, 0);
                  },
                  &c)) &&
              runLocked(pa_context_get_source_output_info_list(
                  ctx_,
                  [](pa_context*, const pa_source_output_info* i, int eol, void* ud) {
                    auto* c = static_cast<Collect*>(ud);
                    if (eol == 0 && i)
                      c->outputs.push_back(
                          {i->source, i->corked != 0, prop(i->proplist, PA_PROP_APPLICATION_PROCESS_ID)});
                    if (eol != 0) pa_threaded_mainloop_signal(c->ml, 0);
                  },
                  &c));
    if (!ok) return std::nullopt;
    std::vector<pid_t> pids;
    for (const auto& o : c.outputs) {
      // Recording a monitor is not using a microphone; a corked stream is not capturing.
      auto it = c.monitorByIndex.find(o.source);
      if (o.corked || it == c.monitorByIndex.end() || it->second || o.pid.empty()) continue;
      char* end = nullptr;
      long pid = std::strtol(o.pid.c_str(), &end, 10);
      if (end && *end == '\0' && pid > 0) pids.push_back(static_cast<pid_t>(pid));
    }
    return pids;
  }

  Permission microphonePermission() override { return Permission::authorized; }
  void requestMicrophonePermission(std::function<void(bool)> done) override { done(true); }

  ListenerId addListener(Change change, std::function<void()> listener, DeviceId device) override {
    ListenerId id;
    {
      std::lock_guard guard(listenersMutex_);
      id = ++nextListener_;
    }
    // A listener joins between two comparisons, with a look of its own as what it has seen: it
    // hears of the changes after it came, and of none before, whenever the last look was taken.
    events_->sync([&] {
      auto seen = snapshot();
      std::lock_guard guard(listenersMutex_);
      listeners_[id] = {change, device, std::move(listener), std::move(seen)};
    });
    return id;
  }

  std::unique_ptr<CaptureStream> openInput(DeviceId device, CaptureHandler handler) override {
    auto s = snapshot();
    if (!s) throw AudioError("the sound server can't be reached", -PA_ERR_CONNECTIONREFUSED);
    const DeviceInfo* d = s->find(device);
    if (!d || d->sink) throw AudioError("no such input device", -PA_ERR_NOENTITY);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, d->spec.rate, d->spec.channels};
    LoopLock lock(loop_->ml);
    if (!readyLocked()) throw AudioError("the sound server can't be reached", -PA_ERR_CONNECTIONREFUSED);
    return std::make_unique<PulseCapture>(loop_, ctx_, d->name, "Microphone", spec, &d->map, kInputFragment,
                                          false, std::move(handler));
  }

  std::unique_ptr<CaptureStream> openTap(DeviceId host, const std::string& name,
                                         CaptureHandler handler) override {
    auto s = snapshot();
    if (!s) throw AudioError("the sound server can't be reached", -PA_ERR_CONNECTIONREFUSED);
    const DeviceInfo* d = s->find(host);
    if (!d || !d->sink || d->monitorSource.empty())
      throw AudioError("no such output device", -PA_ERR_NOENTITY);
    // The monitor in its sink's layout, mixed to mono by the capture: unit gain on every server.
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, d->spec.rate, d->spec.channels};
    LoopLock lock(loop_->ml);
    if (!readyLocked()) throw AudioError("the sound server can't be reached", -PA_ERR_CONNECTIONREFUSED);
    return std::make_unique<PulseCapture>(loop_, ctx_, d->monitorSource, name, spec, &d->map, kTapFragment, true,
                                          std::move(handler));
  }

  std::optional<std::string> unreachable() override {
    std::lock_guard guard(unreachableMutex_);
    return unreachable_;
  }

  std::unique_ptr<Playback> play(std::vector<float> samples, double sampleRate, float volume) override {
    LoopLock lock(loop_->ml);
    if (!lock.held() || !readyLocked())
      throw AudioError("the sound server can't be reached", -PA_ERR_CONNECTIONREFUSED);
    return std::make_unique<PulsePlayback>(loop_, ctx_, std::move(samples), sampleRate, volume);
  }

 private:
  struct ListenerEntry {
    Change change;
    DeviceId device;
    std::function<void()> fn;
    std::optional<Snapshot> seen;  // the look its last comparison ended on; touched only on events_
  };

  // Waits (loop lock held) for operations sent together to finish: the server answers them in
  // one go, where one after the other each would wait for its own turn on a busy machine. False
  // when one could not run or the server did not answer in time.
  bool runLocked(std::initializer_list<pa_operation*> ops) {
    bool sent = std::none_of(ops.begin(), ops.end(), [](pa_operation* op) { return op == nullptr; });
    auto finished = [&ops] {
      return std::all_of(ops.begin(), ops.end(),
                         [](pa_operation* op) { return !op || pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    };
    if (sent) loop_->awaitServer(finished);
    bool done = sent;
    for (pa_operation* op : ops) {
      if (!op) continue;
      if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
      done = done && pa_operation_get_state(op) == PA_OPERATION_DONE;
      pa_operation_unref(op);
    }
    return done && readyLocked();
  }
  bool runLocked(pa_operation* op) { return runLocked({op}); }

  bool readyLocked() {
    if (closing_) return false;
    if (ctx_ && pa_context_get_state(ctx_) == PA_CONTEXT_READY) return true;
    connectLocked();
    return ctx_ != nullptr;
  }

  void dropContextLocked() {
    contextReady_ = false;
    subscribed_ = false;
    latest_.reset();
    if (!ctx_) return;
    pa_context_set_state_callback(ctx_, nullptr, nullptr);
    pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
    pa_context_disconnect(ctx_);
    pa_context_unref(ctx_);
    ctx_ = nullptr;
  }

  // One attempt at a time: a thread that finds the server gone while another is connecting (a
  // query beside the reconnection on events_) waits for that attempt and takes its outcome. Two
  // attempts would drop each other's context under the other's wait.
  void connectLocked() {
    if (connecting_) {
      waitLocked(loop_->ml, [this] { return !connecting_; }, 2 * Loop::kAnswerTime);
      return;
    }
    connecting_ = true;
    struct Done {
      PulseAudioSystem* self;
      ~Done() {
        self->connecting_ = false;
        pa_threaded_mainloop_signal(self->loop_->ml, 0);
      }
    } done{this};
    dropContextLocked();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, client_.c_str());
    ctx_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_->ml), client_.c_str(), props);
    pa_proplist_free(props);
    // A context fails to be made only when its memory pool (64 MiB of address space) can't be.
    if (!ctx_) throw std::bad_alloc();
    pa_context_set_state_callback(ctx_, &PulseAudioSystem::onContextState, this);
    if (pa_context_connect(ctx_, server_ ? server_->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      noteUnreachableLocked();
      return;
    }
    pa_context* ctx = ctx_;
    loop_->awaitServer([this, ctx] {
      if (ctx_ != ctx) return true;  // dropped meanwhile: the backend closes
      pa_context_state_t st = pa_context_get_state(ctx);
      return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
    });
    if (ctx_ != ctx) return;
    if (pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
      noteUnreachableLocked();
      return;
    }
    {
      std::lock_guard guard(unreachableMutex_);
      unreachable_.reset();
    }
    contextReady_ = true;
    if (lost_) {
      lost_ = false;
      events_->async([this] {
        // What changed while the server was away is no change of a device: the restart says it.
        auto now = snapshot();
        {
          std::lock_guard guard(listenersMutex_);
          for (auto& [id, e] : listeners_) e.seen = now;
        }
        notify(Change::serverRestarted);
      });
    }
    pa_context_set_subscribe_callback(
        ctx_,
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* ud) {
          static_cast<PulseAudioSystem*>(ud)->noticeChange();
        },
        this);
    auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                    PA_SUBSCRIPTION_MASK_SERVER);
    // Looks taken once the server has the subscription will hear of their change.
    pa_operation* op = pa_context_subscribe(
        ctx_, mask,
        [](pa_context* c, int success, void* ud) {
          auto* self = static_cast<PulseAudioSystem*>(ud);
          if (c == self->ctx_ && success) self->subscribed_ = true;
        },
        this);
    if (op) pa_operation_unref(op);
  }

  // Keeps why the context could not connect (a server that did not answer in time has no error
  // of its own), then drops it.
  void noteUnreachableLocked() {
    const int error = pa_context_errno(ctx_);
    {
      std::lock_guard guard(unreachableMutex_);
      unreachable_ = error != PA_OK ? pa_strerror(error) : "no answer in time";
    }
    dropContextLocked();
  }

  // On the loop thread. A context that was ready and fails has lost the server (it died or
  // restarted): its streams are gone too. The listeners hear it at once; the connection is then
  // tried again until the server is back.
  static void onContextState(pa_context* c, void* ud) {
    auto* self = static_cast<PulseAudioSystem*>(ud);
    pa_threaded_mainloop_signal(self->loop_->ml, 0);
    if (c != self->ctx_ || !self->contextReady_ || self->closing_ || PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
      return;
    self->contextReady_ = false;
    self->lost_ = true;
    self->events_->async([self] {
      self->notify(Change::serverLost);
      self->reconnectLater();
    });
  }

  // On events_.
  void reconnectLater() {
    events_->asyncAfter(std::chrono::milliseconds(250), [this] {
      bool again = false;
      {
        LoopLock lock(loop_->ml);
        if (closing_) return;
        if (lost_) connectLocked();  // when it works, the restart notice is queued
        again = lost_;
      }
      if (again) reconnectLater();
    });
  }

  // On events_: calls the listeners of a change that concerns no device.
  void notify(Change change) {
    std::vector<std::function<void()>> fns;
    {
      std::lock_guard guard(listenersMutex_);
      for (const auto& [id, e] : listeners_)
        if (e.change == change) fns.push_back(e.fn);
    }
    for (const auto& fn : fns) fn();
  }

  // On the loop thread: the comparison queries must run elsewhere. One change comes as several
  // notices (the default, the device, the server): a comparison still waiting to run serves
  // them all.
  void noticeChange() {
    ++generation_;
    if (!events_ || comparePending_) return;
    comparePending_ = true;
    events_->async([this] {
      {
        LoopLock lock(loop_->ml);
        comparePending_ = false;
      }
      compareAndNotify();
    });
  }

  // On events_: a look the server did not answer in time (busy, or its short tries after a
  // stall) would lose the change it was for, as no other notice may follow. It is taken again a
  // few times while the connection holds; a server that went is looked at when it is back.
  void lookAgainLater() {
    {
      LoopLock lock(loop_->ml);
      if (closing_ || lost_) return;
    }
    if (++failedLooks_ > kLooksAgain) return;
    events_->asyncAfter(std::chrono::milliseconds(250), [this] { compareAndNotify(); });
  }

  void compareAndNotify() {
    {
      std::lock_guard guard(listenersMutex_);
      if (listeners_.empty()) return;
    }
    auto now = snapshot();
    if (!now) return lookAgainLater();
    failedLooks_ = 0;
    // Each listener is compared with what it last saw, which it then has seen: one that came
    // after the previous look has its own.
    std::vector<std::pair<ListenerEntry, std::optional<Snapshot>>> all;
    {
      std::lock_guard guard(listenersMutex_);
      for (auto& [id, e] : listeners_) {
        auto before = std::exchange(e.seen, now);
        all.emplace_back(ListenerEntry{e.change, e.device, e.fn, std::nullopt}, std::move(before));
      }
    }
    auto ids = [](const Snapshot& s) {
      std::vector<DeviceId> v;
      for (const auto& d : s.devices) v.push_back(d.id);
      return v;
    };
    // The default is the device, not its name: one that went and came back under the same name
    // between two looks (a busy machine looks late) is another device, and its streams are new.
    auto defaultOf = [](const Snapshot& s, bool sink) {
      const std::string& name = sink ? s.defaultSink : s.defaultSource;
      const DeviceInfo* d = s.findName(name, sink);
      return std::pair{name, d ? d->id : kNoDevice};
    };
    for (const auto& [e, before] : all) {
      if (!before) continue;  // its first look: nothing to compare with
      bool fire = false;
      switch (e.change) {
        case Change::deviceList: fire = ids(*before) != ids(*now); break;
        case Change::defaultInput: fire = defaultOf(*before, false) != defaultOf(*now, false); break;
        case Change::defaultOutput: fire = defaultOf(*before, true) != defaultOf(*now, true); break;
        case Change::sampleRate: {
          const DeviceInfo* a = before->find(e.device);
          const DeviceInfo* b = now->find(e.device);
          fire = a && b && a->spec.rate != b->spec.rate;
          break;
        }
        case Change::serverLost:
        case Change::serverRestarted: break;
      }
      if (fire) e.fn();
    }
  }

  template <typename F>
  auto field(DeviceId device, F f) -> std::optional<decltype(f(std::declval<const DeviceInfo&>()))> {
    auto s = snapshot();
    const DeviceInfo* d = s ? s->find(device) : nullptr;
    if (!d) return std::nullopt;
    return f(*d);
  }

  std::optional<Snapshot> snapshot() {
    LoopLock lock(loop_->ml);
    // Blocking queries cannot run on the loop's own thread.
    if (!lock.held() || !readyLocked()) return std::nullopt;
    if (OneLook::open() && latest_ && latestGeneration_ == generation_ && subscribed_) return latest_;
    const uint64_t generation = generation_;
    struct Collect {
      PulseAudioSystem* self;
      Snapshot snap;
    } c{this, {}};
    bool ok =
        runLocked({pa_context_get_server_info(
            ctx_,
            [](pa_context*, const pa_server_info* i, void* ud) {
              auto* c = static_cast<Collect*>(ud);
              if (i) {
                c->snap.defaultSink = i->default_sink_name ? i->default_sink_name : "";
                c->snap.defaultSource = i->default_source_name ? i->default_source_name : "";
              }
              pa_threaded_mainloop_signal(c->self->loop_->ml, 0);
            },
            &c),
                   pa_context_get_sink_info_list(
            ctx_,
            [](pa_context*, const pa_sink_info* i, int eol, void* ud) {
              auto* c = static_cast<Collect*>(ud);
              if (eol == 0 && i) {
                DeviceInfo d = describeDevice(i, true);
                d.monitorSource = i->monitor_source_name ? i->monitor_source_name : "";
                c->snap.devices.push_back(std::move(d));
              }
              if (eol != 0) pa_threaded_mainloop_signal(c->self->loop_->ml, 0);
            },
            &c),
                   pa_context_get_source_info_list(
            ctx_,
            [](pa_context*, const pa_source_info* i, int eol, void* ud) {
              auto* c = static_cast<Collect*>(ud);
              if (eol == 0 && i) {
                if (i->monitor_of_sink != PA_INVALID_INDEX)
                  c->snap.monitors.insert(i->name ? i->name : "");
                else
                  c->snap.devices.push_back(describeDevice(i, false));
              }
              if (eol != 0) pa_threaded_mainloop_signal(c->self->loop_->ml, 0);
            },
            &c)});
    if (!ok) return std::nullopt;
    std::sort(c.snap.devices.begin(), c.snap.devices.end(),
              [](const DeviceInfo& a, const DeviceInfo& b) { return a.id < b.id; });
    // A change noticed while the answers came may be in them or not: that look is no one's.
    latest_ = c.snap;
    latestGeneration_ = generation;
    return std::move(c.snap);
  }

  std::optional<std::string> server_;
  std::string client_;
  std::shared_ptr<Loop> loop_;
  pa_context* ctx_ = nullptr;
  bool closing_ = false;
  bool contextReady_ = false;  // ctx_ reached READY; under the loop lock
  bool lost_ = false;          // the server went away and is not back yet; under the loop lock
  // Under the loop lock: change notices so far, and the latest look with the count it was taken
  // at; whether the server sends this connection its notices; a comparison is queued.
  uint64_t generation_ = 0;
  std::optional<Snapshot> latest_;
  uint64_t latestGeneration_ = 0;
  bool subscribed_ = false;
  bool comparePending_ = false;
  bool connecting_ = false;  // a connection attempt is under way; under the loop lock

  std::mutex unreachableMutex_;
  std::optional<std::string> unreachable_;  // why the last connection failed, until one succeeds
  std::mutex listenersMutex_;
  std::map<ListenerId, ListenerEntry> listeners_;
  ListenerId nextListener_ = 0;
  static constexpr int kLooksAgain = 20;
  int failedLooks_ = 0;  // looks in a row that got no answer; touched only on events_
  std::unique_ptr<SerialQueue> events_ = std::make_unique<SerialQueue>("platform.audio.pulse.events");
};

}  // namespace

std::unique_ptr<AudioSystem> makePulseAudioSystem(std::optional<std::string> server, std::string clientName) {
  return std::make_unique<PulseAudioSystem>(std::move(server), std::move(clientName));
}

}  // namespace platform::audio
