#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/audio/audio_system_pulse.h"
#include "platform/audio/testing/pulse_daemon.h"
#include "platform/audio/testing/sound_servers.h"
#include "platform/testing/temp_dir.h"

namespace platform::audio {
namespace {
namespace audio_system_pulse_test {

using testing::PulseDaemon;
using testing::SoundServer;
using namespace std::chrono_literals;

// Long enough for a busy machine, where a look at the devices may wait for its answer twice.
template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 10000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

// The microphone mic_a hears what plays on the speakers (a source remapped from their monitor):
// a test gives it sound with play().
class PulseBackend : public ::testing::TestWithParam<SoundServer> {
 protected:
  void SetUp() override {
    if (auto why = PulseDaemon::missing(GetParam())) GTEST_SKIP() << *why;
    PulseDaemon::Options o;
    o.server = GetParam();
    // norewinds=1: a rewinding null sink renders nothing for a while after a recorder connects.
    o.modules = {"module-null-sink sink_name=speakers rate=48000 norewinds=1 sink_properties=device.description=Speakers",
                 "module-remap-source source_name=mic_a master=speakers.monitor",
                 "module-null-sink sink_name=usb_headset sink_properties='device.description=\"USB Headset\" device.bus=usb'"};
    daemon_ = PulseDaemon::start(o);
    daemon_->pactlOk({"set-default-sink", "speakers"});
    daemon_->pactlOk({"set-default-source", "mic_a"});
    audio_ = makePulseAudioSystem(daemon_->server(), "orvik-test");
  }

  // A sine of `amplitude` for `seconds` on the default output (the speakers), at full volume.
  std::unique_ptr<Playback> playSine(float amplitude, double seconds) {
    std::vector<float> tone(static_cast<size_t>(48000 * seconds));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = amplitude * static_cast<float>(std::sin(i * 0.0575));
    return audio_->play(tone, 48000, 1.0f);
  }

  // Holds the backend's change notices up behind a device-list listener that, from the first
  // notice it hears, waits until releaseNotices(): what changes meanwhile waits to be looked at.
  void holdNotices() {
    audio_->addListener(Change::deviceList, [this] {
      if (!holding_.exchange(true)) waitFor([this] { return released_.load(); }, 10000ms);
    });
  }
  // Whether a notice came and is held.
  bool noticesHeld() { return waitFor([this] { return holding_.load(); }); }
  void releaseNotices() { released_ = true; }

  DeviceId byUid(const std::string& uid) {
    auto all = audio_->devices().value_or(std::vector<DeviceId>{});
    for (DeviceId d : all)
      if (audio_->deviceUid(d) == uid) return d;
    return kNoDevice;
  }

  // Before the backend, which may still call the holding listener while it goes.
  std::atomic<bool> holding_{false}, released_{false};
  std::unique_ptr<PulseDaemon> daemon_;
  std::unique_ptr<AudioSystem> audio_;
};

TEST_P(PulseBackend, ListsSinksAndMicrophonesButNoMonitors) {
  auto devices = audio_->devices();
  ASSERT_TRUE(devices.has_value());
  std::vector<std::string> uids;
  for (DeviceId d : *devices) uids.push_back(audio_->deviceUid(d).value_or("?"));
  EXPECT_EQ(uids.size(), 3u);
  for (const auto& u : uids) EXPECT_EQ(u.find(".monitor"), std::string::npos) << u;

  DeviceId speakers = byUid("speakers"), mic = byUid("mic_a"), usb = byUid("usb_headset");
  ASSERT_NE(speakers, kNoDevice);
  ASSERT_NE(mic, kNoDevice);
  EXPECT_EQ(audio_->streamCount(speakers, Scope::output), 1u);
  EXPECT_EQ(audio_->streamCount(speakers, Scope::input), 0u);
  EXPECT_EQ(audio_->streamCount(mic, Scope::input), 1u);
  EXPECT_EQ(audio_->deviceName(speakers), "Speakers");
  EXPECT_EQ(audio_->deviceName(usb), "USB Headset");
  EXPECT_EQ(audio_->transport(usb), Transport::usb);
  EXPECT_EQ(audio_->transport(speakers), Transport::virtualDevice);
  EXPECT_EQ(audio_->defaultOutput(), speakers);
  EXPECT_EQ(audio_->defaultInput(), mic);
  EXPECT_EQ(audio_->nominalSampleRate(mic), 48000.0);
  auto fmt = audio_->inputFormat(mic);
  ASSERT_TRUE(fmt.has_value());
  EXPECT_EQ(fmt->sampleRate, 48000.0);
  EXPECT_FALSE(audio_->inputFormat(speakers).has_value());
  EXPECT_EQ(audio_->microphonePermission(), Permission::authorized);
}

TEST_P(PulseBackend, MonitorAsDefaultSourceIsNoMicrophone) {
  daemon_->pactlOk({"set-default-source", "speakers.monitor"});
  EXPECT_EQ(audio_->defaultInput(), kNoDevice);
}

TEST_P(PulseBackend, CapturesAMicrophoneWithAContinuousFrameClock) {
  DeviceId mic = byUid("mic_a");
  std::mutex m;
  std::vector<std::pair<double, uint32_t>> times;
  float peak = 0;
  auto stream = audio_->openInput(mic, [&](const BufferList& b, std::optional<double> t) {
    std::lock_guard lock(m);
    ASSERT_TRUE(t.has_value());
    times.emplace_back(*t, b.frames);
    for (float s : b.buffers.at(0)) peak = std::max(peak, std::fabs(s));
  });
  EXPECT_EQ(stream->format().sampleRate, 48000.0);
  auto sine = playSine(0.5f, 2.0);
  stream->start();
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(m);
    return times.size() >= 4;
  }));
  stream->stop();
  std::lock_guard lock(m);
  size_t n = times.size();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(times.size(), n) << "no buffer after stop()";
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_DOUBLE_EQ(times[i].first, times[i - 1].first + times[i - 1].second) << i;
  EXPECT_GT(peak, 0.4f);  // the sine plays at half scale
}

TEST_P(PulseBackend, RestartedStreamContinuesOnTheWallClock) {
  DeviceId mic = byUid("mic_a");
  auto firstTime = [&](std::chrono::milliseconds afterStop) {
    std::mutex m;
    std::optional<double> first;
    auto stream = audio_->openInput(mic, [&](const BufferList&, std::optional<double> t) {
      std::lock_guard lock(m);
      if (!first) first = t;
    });
    stream->start();
    EXPECT_TRUE(waitFor([&] {
      std::lock_guard lock(m);
      return first.has_value();
    }));
    stream->stop();
    std::this_thread::sleep_for(afterStop);
    std::lock_guard lock(m);
    return first.value_or(0);
  };
  double a = firstTime(500ms);
  double b = firstTime(0ms);
  // The second stream starts at least the 0.5 s pause later on the same clock.
  EXPECT_GT(b - a, 0.45 * 48000);
}

TEST_P(PulseBackend, TapHearsWhatTheHostPlaysUnderItsName) {
  DeviceId speakers = byUid("speakers");
  std::atomic<bool> heard{false};
  auto tap = audio_->openTap(speakers, "Orvik meeting notes", [&](const BufferList& b, std::optional<double>) {
    EXPECT_EQ(b.format.channels, 1u);
    for (float s : b.buffers.at(0))
      if (s != 0) heard = true;
  });
  tap->start();
  std::string outputs = daemon_->pactlOk({"list", "source-outputs"});
  EXPECT_NE(outputs.find("Orvik meeting notes"), std::string::npos);
  std::vector<float> tone(16000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(i * 0.1));
  auto playback = audio_->play(tone, 16000, 0.15f);
  EXPECT_TRUE(waitFor([&] { return heard.load(); }));
  tap->stop();
}

// The tap mixes the output's channels to their mean, whatever the server would do asked for
// mono: a full-scale stereo call keeps its level and never clips.
TEST_P(PulseBackend, TapMixesTheOutputToMonoAtUnitGain) {
  struct Case {
    float left, right, heard;
  };
  const std::vector<Case> cases{{0.95f, 0.95f, 0.95f}, {0.9f, 0.0f, 0.45f}, {0.6f, -0.6f, 0.0f}};
  platform::testing::TempDir dir;
  DeviceId speakers = byUid("speakers");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " left, " + std::to_string(c.right) + " right");
    // A second of a 440 Hz sine, as raw interleaved stereo for paplay.
    std::vector<float> stereo;
    for (int i = 0; i < 48000; ++i) {
      float v = static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
      stereo.push_back(c.left * v);
      stereo.push_back(c.right * v);
    }
    auto file = dir.path() / "stereo.raw";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stereo.data()),
                                                static_cast<std::streamsize>(stereo.size() * sizeof(float)));
    std::mutex m;
    float peak = 0;
    uint32_t channels = 0;
    auto tap = audio_->openTap(speakers, "Orvik meeting notes", [&](const BufferList& b, std::optional<double>) {
      std::lock_guard lock(m);
      channels = b.format.channels;
      for (float v : b.buffers.at(0)) peak = std::max(peak, std::fabs(v));
    });
    tap->start();
    pid_t player = daemon_->spawn({"paplay", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                                   "--device=speakers", file.string()});
    waitpid(player, nullptr, 0);
    tap->stop();
    std::lock_guard lock(m);
    EXPECT_EQ(channels, 1u);
    EXPECT_NEAR(peak, c.heard, 0.01);
  }
}

TEST_P(PulseBackend, NoticesDefaultOutputAndDeviceListChanges) {
  std::atomic<int> outputs{0}, lists{0}, inputs{0};
  audio_->addListener(Change::defaultOutput, [&] { ++outputs; });
  audio_->addListener(Change::deviceList, [&] { ++lists; });
  audio_->addListener(Change::defaultInput, [&] { ++inputs; });
  daemon_->pactlOk({"set-default-sink", "usb_headset"});
  EXPECT_TRUE(waitFor([&] { return outputs.load() >= 1; }));
  uint32_t module = daemon_->loadModule(testing::silentMicrophone(GetParam(), "plugged", "Plugged"));
  EXPECT_TRUE(waitFor([&] { return lists.load() >= 1; }));
  daemon_->unloadModule(module);
  EXPECT_TRUE(waitFor([&] { return lists.load() >= 2; }));
  EXPECT_EQ(inputs.load(), 0);
}

// A default output that goes and comes back under its name before the backend looks again (its
// notices wait behind a slow listener) is a new device: the change is still noticed.
TEST_P(PulseBackend, ADefaultOutputReplacedUnderItsNameIsAChange) {
  uint32_t dock = daemon_->loadModule("module-null-sink", "sink_name=dock rate=48000");
  daemon_->pactlOk({"set-default-sink", "dock"});
  std::atomic<int> outputs{0};
  holdNotices();
  audio_->addListener(Change::defaultOutput, [&] { ++outputs; });
  uint32_t spare = daemon_->loadModule("module-null-sink", "sink_name=spare");
  ASSERT_TRUE(noticesHeld());
  daemon_->unloadModule(dock);
  daemon_->loadModule("module-null-sink", "sink_name=dock rate=44100");
  daemon_->pactlOk({"set-default-sink", "dock"});
  releaseNotices();
  EXPECT_TRUE(waitFor([&] { return outputs.load() >= 1; }));
  daemon_->unloadModule(spare);
}

// A listener hears of the changes after it was added, not of one made before (whose notice still
// waited behind another listener when it came), and of every later one.
TEST_P(PulseBackend, AListenerAddedLateHearsOfLaterChangesOnly) {
  holdNotices();
  uint32_t spare = daemon_->loadModule("module-null-sink", "sink_name=spare");
  ASSERT_TRUE(noticesHeld());
  daemon_->pactlOk({"set-default-sink", "usb_headset"});
  ASSERT_EQ(audio_->defaultOutput(), byUid("usb_headset"));
  // Its notice has come and waits; the late listener is added while it does.
  std::this_thread::sleep_for(300ms);
  std::atomic<int> outputs{0};
  std::thread adding([&] { audio_->addListener(Change::defaultOutput, [&] { ++outputs; }); });
  std::this_thread::sleep_for(300ms);
  releaseNotices();
  adding.join();
  EXPECT_EQ(outputs.load(), 0) << "told of a change made before it was added";
  daemon_->pactlOk({"set-default-sink", "speakers"});
  EXPECT_TRUE(waitFor([&] { return outputs.load() >= 1; }));
  daemon_->unloadModule(spare);
  // A device going is no default's change.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(outputs.load(), 1);
}

// A change whose look the server did not answer (frozen just then) is still noticed once it
// answers: no other notice follows to make the backend look again.
TEST_P(PulseBackend, AChangeWhoseLookWentUnansweredIsNoticedOnceTheServerAnswers) {
  std::atomic<int> outputs{0};
  holdNotices();
  audio_->addListener(Change::defaultOutput, [&] { ++outputs; });
  uint32_t spare = daemon_->loadModule("module-null-sink", "sink_name=spare");
  ASSERT_TRUE(noticesHeld());
  // The change's notice waits behind the listener; the look it asks for finds the server frozen.
  daemon_->pactlOk({"set-default-sink", "usb_headset"});
  std::this_thread::sleep_for(300ms);
  const auto answering = testing::Process::pulseServer;
  daemon_->freeze(answering);
  releaseNotices();
  std::this_thread::sleep_for(2500ms);
  daemon_->thaw(answering);
  EXPECT_TRUE(waitFor([&] { return outputs.load() >= 1; }));
  daemon_->unloadModule(spare);
}

// Within one look the queries answer from the latest look at the devices, with no round trip
// (they answer while the server is frozen), until a change is noticed: then afresh.
TEST_P(PulseBackend, OneLookAnswersFromTheLatestLookUntilAChangeIsNoticed) {
  std::atomic<int> outputs{0};
  audio_->addListener(Change::defaultOutput, [&] { ++outputs; });
  const DeviceId speakers = byUid("speakers"), headset = byUid("usb_headset");
  const auto answering = testing::Process::pulseServer;
  daemon_->freeze(answering);
  {
    OneLook look;
    EXPECT_EQ(audio_->defaultOutput(), speakers);
    EXPECT_EQ(audio_->deviceName(headset), "USB Headset");
  }
  daemon_->thaw(answering);
  daemon_->pactlOk({"set-default-sink", "usb_headset"});
  ASSERT_TRUE(waitFor([&] { return outputs.load() >= 1; }));
  OneLook look;
  EXPECT_EQ(audio_->defaultOutput(), headset);
}

TEST_P(PulseBackend, ProcessesRunningInputNameMicrophoneRecordersOnly) {
  auto none = audio_->processesRunningInput();
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  pid_t monitorRecorder = daemon_->spawn({"parecord", "--device=speakers.monitor", "/dev/null"});
  pid_t micRecorder = daemon_->spawn({"parecord", "--device=mic_a", "/dev/null"});
  EXPECT_TRUE(waitFor([&] {
    auto pids = audio_->processesRunningInput().value_or(std::vector<pid_t>{});
    return pids == std::vector<pid_t>{micRecorder};
  })) << "only the microphone recorder counts";
  testing::stopProcess(micRecorder);
  testing::stopProcess(monitorRecorder);
}

// A server stopped in its tracks (SIGSTOP) answers nothing: queries give up in a bounded time,
// the next at once (on PipeWire the graph and its Pulse server are frozen in turn). Once it runs
// again, the stream's frames lie where they were captured: the
// audio it held back in the place it belongs, a stretch it lost as a jump, nothing twice.
TEST_P(PulseBackend, AFrozenServerHoldsUpNoQueryAndItsStreamKeepsTheWallClock) {
  DeviceId speakers = byUid("speakers");
  using Clock = std::chrono::steady_clock;
  std::vector<testing::Process> processes{testing::Process::server};
  if (GetParam() == SoundServer::pipewire) processes.push_back(testing::Process::pulseServer);
  for (auto process : processes) {
    SCOPED_TRACE(process == testing::Process::server ? "the server frozen" : "the Pulse server frozen");
    std::mutex m;
    struct Arrival {
      double position;
      uint32_t frames;
      Clock::time_point at;
    };
    std::vector<Arrival> arrivals;
    auto stream = audio_->openTap(speakers, "Orvik meeting notes", [&](const BufferList& b, std::optional<double> t) {
      std::lock_guard lock(m);
      arrivals.push_back({t.value_or(-1), b.frames, Clock::now()});
    });
    stream->start();
    ASSERT_TRUE(waitFor([&] {
      std::lock_guard lock(m);
      return arrivals.size() >= 4;
    }));
    daemon_->freeze(process);
    // PipeWire's Pulse server answers some queries from what it knows while the graph is frozen.
    bool answers = GetParam() == SoundServer::pipewire && process == testing::Process::server;
    auto asked = Clock::now();
    auto devices = audio_->devices();
    EXPECT_LT(Clock::now() - asked, 4s);
    asked = Clock::now();
    auto input = audio_->defaultInput();
    EXPECT_LT(Clock::now() - asked, 1s);
    if (!answers) {
      EXPECT_FALSE(devices.has_value());
      EXPECT_FALSE(input.has_value());
    }
    std::this_thread::sleep_for(500ms);
    daemon_->thaw(process);
    auto thawed = Clock::now();
    EXPECT_TRUE(waitFor([&] { return audio_->devices().has_value(); }));
    std::this_thread::sleep_for(1000ms);
    stream->stop();

    const double rate = stream->format().sampleRate;
    std::lock_guard lock(m);
    ASSERT_GT(arrivals.size(), 10u);
    // The frame clock counts frames since a fixed moment; the first fragment says which.
    const auto& first = arrivals.front();
    auto wall = [&](Clock::time_point t) {
      return std::chrono::duration<double>(t - first.at).count() * rate + first.position + first.frames;
    };
    double lastEnd = first.position;
    for (size_t i = 0; i < arrivals.size(); ++i) {
      const auto& a = arrivals[i];
      // Captured before it arrived, and never over what came before it.
      EXPECT_LE(a.position + a.frames, wall(a.at) + 0.05 * rate) << i;
      EXPECT_GE(a.position, lastEnd) << i;
      lastEnd = a.position + a.frames;
    }
    // In step with the wall clock again by the end.
    const auto& last = arrivals.back();
    EXPECT_GT(last.position + last.frames, wall(last.at) - 0.2 * rate);
    EXPECT_GT(last.at, thawed);
  }
}

// A server that left a request unanswered and then answers, but slowly (one still starting, a
// loaded machine), is heard from again: after a while a request gets the full time once more.
TEST_P(PulseBackend, AServerSlowToAnswerAfterAStallIsHeardFromAgain) {
  const auto answering = testing::Process::pulseServer;  // the process that speaks the protocol
  daemon_->freeze(answering);
  EXPECT_FALSE(audio_->devices().has_value());
  std::this_thread::sleep_for(2500ms);
  // Still frozen when the next query goes out, and answering only well after a short try.
  std::thread thaw([&] {
    std::this_thread::sleep_for(300ms);
    daemon_->thaw(answering);
  });
  auto devices = audio_->devices();
  thaw.join();
  EXPECT_TRUE(devices.has_value());
}

INSTANTIATE_TEST_SUITE_P(, PulseBackend, testing::soundServers(), testing::SoundServerName());

TEST(PulseBackendWithoutServer, QueriesAnswerNothingAndStreamsFail) {
  auto audio = makePulseAudioSystem("unix:/nonexistent/orvik/pulse/native");
  EXPECT_FALSE(audio->devices().has_value());
  EXPECT_FALSE(audio->defaultOutput().has_value());
  EXPECT_FALSE(audio->processesRunningInput().has_value());
  EXPECT_THROW(audio->openInput(3, [](const BufferList&, std::optional<double>) {}), AudioError);
}

}  // namespace audio_system_pulse_test
}  // namespace
}  // namespace platform::audio
