// orvik-meet record under faults, driven as the desktop application drives it, against a private
// PulseAudio daemon: the daemon killed and started again or frozen in its tracks, the default
// output switched under a playing call, a disk that fills and gets space back, a sound server
// that delivers nothing for the first second, a low address-space limit, and stop signals from
// the first moment the program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "meet/tests/live_process.h"
#include "meet/tests/tone_file.h"
#include "platform/audio/audio_system_pulse.h"
#include "platform/audio/testing/pulse_daemon.h"
#include "platform/audio/testing/sound_servers.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/vad/testing/energy_vad_model.h"

namespace orvik::meet {
namespace {
namespace record_faults_test {

using platform::audio::testing::Process;
using platform::audio::testing::PulseDaemon;
using platform::audio::testing::SoundServer;
using testing::LiveProcess;
using namespace std::chrono_literals;
using ::platform::testing::TempDir;
using SteadyClock = std::chrono::steady_clock;

double seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

std::vector<float> readWav(const std::filesystem::path& path, SF_INFO* infoOut = nullptr) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> s(static_cast<size_t>(info.frames));
  sf_readf_float(f, s.data(), info.frames);
  sf_close(f);
  if (infoOut) *infoOut = info;
  return s;
}

// The header counts exactly the bytes that follow it: no reader runs past the end of the file.
void expectHeaderTrue(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 44u) << path;
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(u32(4), bytes.size() - 8) << path;
  EXPECT_EQ(u32(40), bytes.size() - 44) << path;
}

// Seconds into the file of the first sample louder than the tone's half.
double onset(const std::vector<float>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > 0.25f) return static_cast<double>(i) / 16000;
  return -1;
}

// The number after "key": in an event line.
double number(const std::string& line, const std::string& key) {
  auto at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

int count(const std::vector<std::string>& lines, const std::string& needle) {
  int n = 0;
  for (const auto& l : lines) n += l.find(needle) != std::string::npos;
  return n;
}

using orvik::meet::testing::writeTone;

// A null sink stands for the speakers (its sound is the call's side); a source remapped from a
// second null sink stands for the microphone. norewinds=1: a rewinding null sink renders
// nothing for up to two seconds after a recorder connects (parecord sees the same), which would
// blur what these tests measure; they make such a silence on purpose where they need one.
class RecordFaults : public ::testing::TestWithParam<SoundServer> {
 protected:
  void SetUp() override {
    if (auto why = PulseDaemon::missing(GetParam())) GTEST_SKIP() << *why;
    PulseDaemon::Options o;
    o.server = GetParam();
    o.modules = {"module-null-sink sink_name=speakers rate=48000 norewinds=1 sink_properties=device.description=Speakers",
                 "module-null-sink sink_name=headset rate=48000 norewinds=1 sink_properties=device.description=Headset",
                 "module-null-sink sink_name=micfeed rate=48000 norewinds=1 sink_properties=device.description=Feed",
                 "module-remap-source source_name=desk master=micfeed.monitor source_properties=device.description=Desk"};
    daemon_ = PulseDaemon::start(o);
    // These are the daemon's own defaults too (PipeWire's session manager keeps them), so a
    // restarted daemon has them at once.
    daemon_->pactlOk({"set-default-sink", "speakers"});
    daemon_->pactlOk({"set-default-source", "desk"});
    tone_ = dir_.path() / "tone.wav";
    writeTone(tone_, 1.5);
  }
  void TearDown() override {
    for (pid_t p : players_) platform::audio::testing::stopProcess(p);
  }

  std::unique_ptr<LiveProcess> record(std::vector<std::string> args, int pendingSignal = 0,
                                      const std::function<void()>& beforeExec = {},
                                      const std::map<std::string, std::string>& extraEnv = {}) {
    args.insert(args.begin(), ORVIK_MEET_PROGRAM);
    auto env = daemon_->clientEnvironment();
    for (const auto& [k, v] : extraEnv) env[k] = v;
    // No model hub and no installed models: the speech model fails to load at once.
    env["REGISTRY_URL"] = "http://127.0.0.1:9";
    env["XDG_DATA_HOME"] = (dir_.path() / "data").string();
    return std::make_unique<LiveProcess>(args, env, pendingSignal, beforeExec);
  }
  void play(const std::string& sink) {
    players_.push_back(daemon_->spawn({"paplay", "--device=" + sink, tone_.string()}));
  }
  // A recording of both sides into `call`, under way: ready, and its listeners in place (the
  // first level line is written after them). `readyAt`: when "ready" was read.
  // Captures of both outputs' monitors at 48 kHz beside the recording.
  std::pair<std::vector<std::filesystem::path>, std::vector<pid_t>> spawnWitnesses() {
    std::vector<std::filesystem::path> files;
    std::vector<pid_t> pids;
    for (const char* sink : {"speakers", "headset"}) {
      files.push_back(dir_.path() / (std::string(sink) + "-witness.wav"));
      pids.push_back(daemon_->spawn({"parecord", "--device=" + std::string(sink) + ".monitor",
                                     "--latency-msec=20", "--channels=1", "--rate=48000", "--file-format=wav",
                                     files.back().string()}));
    }
    return {files, pids};
  }
  std::unique_ptr<LiveProcess> recording(const std::filesystem::path& call, SteadyClock::time_point* readyAt = nullptr) {
    auto rec = record({"record", call.string(), "desk"});
    EXPECT_EQ(rec->waitFor("\"ready\""), R"({"mic":true,"ready":true,"them":true})");
    if (readyAt) *readyAt = SteadyClock::now();
    EXPECT_TRUE(rec->waitFor("\"level\""));
    return rec;
  }
  // Kills the daemon (or a process of it) and, a second after the recording noticed, starts it
  // again; returns when it was killed and when it was started, once the recording has seen it
  // back. The recording is read on a thread of its own meanwhile: it may see the server back
  // well before a busy machine has finished starting it here, and `onBack` runs then.
  std::pair<SteadyClock::time_point, SteadyClock::time_point> restartDaemon(
      LiveProcess& rec, Process which = Process::server, const std::function<void()>& onBack = {}) {
    daemon_->kill(which);
    auto killed = SteadyClock::now();
    EXPECT_TRUE(rec.waitFor("the sound server went away"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto restarting = SteadyClock::now();
    bool back = false;
    std::thread watch([&] {
      back = rec.waitFor("the sound server is back", 30s).has_value();
      if (back && onBack) onBack();
    });
    try {
      daemon_->restart();
    } catch (...) {
      watch.join();
      throw;
    }
    watch.join();
    EXPECT_TRUE(back);
    return {killed, restarting};
  }
  // Reads level lines until both sides were loud in one, at most `ticks` of them.
  static bool bothHeard(LiveProcess& rec, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      auto level = rec.waitFor("\"level\"", 3s);
      if (!level) return false;
      if (number(*level, "me") > 0.1 && number(*level, "them") > 0.1) return true;
    }
    return false;
  }

  TempDir dir_;
  std::filesystem::path tone_;
  std::unique_ptr<PulseDaemon> daemon_;
  std::vector<pid_t> players_;
};

// Seconds of the stretches quieter than -40 dB between the first and the last loud sample, those
// of 5 ms or more (at 16 kHz) together: a switch may leave more than one.
double quietWithinTheSound(const std::vector<float>& s) {
  size_t first = 0, last = s.size();
  while (first < s.size() && std::fabs(s[first]) < 0.25f) ++first;
  while (last > first && std::fabs(s[last - 1]) < 0.25f) --last;
  size_t run = 0, total = 0;
  for (size_t i = first; i <= last; ++i) {
    if (i < last && std::fabs(s[i]) < 0.01f) {
      ++run;
      continue;
    }
    if (run >= 80) total += run;
    run = 0;
  }
  return total / 16000.0;
}

// The stretches of sound longer than 0.1 s, in seconds into the file: 10 ms blocks with a sample
// louder than the tone's half, apart when 0.2 s of quieter blocks lie between.
std::vector<std::pair<double, double>> soundStretches(const std::vector<float>& s) {
  std::vector<std::pair<double, double>> out;
  const size_t block = 160;
  for (size_t b = 0; b * block < s.size(); ++b) {
    float peak = 0;
    for (size_t i = b * block; i < std::min(s.size(), (b + 1) * block); ++i) peak = std::max(peak, std::fabs(s[i]));
    if (peak <= 0.25f) continue;
    double t = b * 0.01;
    if (!out.empty() && t - out.back().second < 0.2)
      out.back().second = t + 0.01;
    else
      out.push_back({t, t + 0.01});
  }
  std::erase_if(out, [](const auto& r) { return r.second - r.first < 0.1; });
  return out;
}

// A server stalled 5 s between two sounds: each side keeps one hole of the stall's length
// between them (filled, and counted where the server dropped the time), the second sound lies
// where it sounded, and nothing is in the files twice. The level line goes on meanwhile.
TEST_P(RecordFaults, AFrozenServerCostsNoTimeTwiceAndTheLevelLineGoesOn) {
  auto call = dir_.path() / "call";
  auto spawned = SteadyClock::now();
  auto rec = record({"record", call.string(), "desk"});
  ASSERT_EQ(rec->waitFor("\"ready\""), R"({"mic":true,"ready":true,"them":true})");
  auto ready = SteadyClock::now();
  ASSERT_TRUE(rec->waitFor("\"level\""));
  auto bothSides = [&] {
    play("speakers");
    play("micfeed");
    for (pid_t p : players_) waitpid(p, nullptr, 0);
    players_.clear();
  };
  bothSides();
  std::this_thread::sleep_for(300ms);

  // The server holds everything back for 5 s; the level line does not wait for it.
  daemon_->freeze();
  auto frozen = SteadyClock::now();
  int levels = 0;
  for (auto left = 5000ms; left.count() > 0;
       left = 5000ms - std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - frozen)) {
    auto line = rec->readLine(left);
    levels += line && line->find("\"level\"") != std::string::npos;
  }
  daemon_->thaw();
  double stall = seconds(SteadyClock::now() - frozen);
  EXPECT_GE(levels, 4);

  std::this_thread::sleep_for(300ms);
  auto played = SteadyClock::now();
  bothSides();
  auto playedOut = SteadyClock::now();
  rec->send("stop\n");
  auto stopping = SteadyClock::now();
  auto stopped = rec->waitFor("\"stopped\"");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(rec->wait(), 0);

  // Every second of the recording is in the files once: what the server held back went to its
  // own place, not after a stretch filled for it.
  double secs = number(*stopped, "secs");
  EXPECT_LE(secs, seconds(stopping - spawned) + 0.5) << *stopped;
  EXPECT_GE(secs, seconds(stopping - ready) - 0.5) << *stopped;
  // The second tone lies where it sounded in both (bounds as in the test of the first second
  // below).
  double earliest = seconds(played - ready) - 0.1;
  double latest = seconds(playedOut - spawned) - 1.5 + 0.2;
  for (const char* side : {"me", "them"}) {
    auto wav = readWav(call / (std::string(side) + ".wav"));
    EXPECT_NEAR(wav.size() / 16000.0, secs, 0.3) << side;
    auto sounds = soundStretches(wav);
    std::string found;
    for (const auto& [from, to] : sounds) found += " " + std::to_string(from) + "-" + std::to_string(to);
    ASSERT_EQ(sounds.size(), 2u) << side << ": the two tones, nothing between them:" << found << "; " << *stopped;
    EXPECT_GE(sounds[1].first, earliest) << side;
    EXPECT_LE(sounds[1].first, latest) << side;
    // One hole holds the stall (and the 0.3 s before and after it, bar what the scheduler and
    // the monitor's latency shift).
    EXPECT_GE(sounds[1].first - sounds[0].second, stall + 0.6 - 0.25) << side;
    EXPECT_LE(number(*stopped, side), stall + 0.3) << side << ": " << *stopped;
  }
}

TEST_P(RecordFaults, AStopEndsTheRecordingAtOnceWhileTheServerIsFrozen) {
  struct Case {
    std::string name;
    std::function<void(LiveProcess&)> stop;
  };
  const std::vector<Case> cases{{"stop line", [](LiveProcess& p) { p.send("stop\n"); }},
                                {"SIGTERM", [](LiveProcess& p) { p.signal(SIGTERM); }}};
  for (const auto& c : cases) {
    auto call = dir_.path() / ("call-" + std::to_string(&c - cases.data()));
    auto rec = recording(call);
    ASSERT_FALSE(HasFailure()) << c.name;
    daemon_->freeze();
    auto frozen = SteadyClock::now();
    std::this_thread::sleep_for(1000ms);
    c.stop(*rec);
    auto code = rec->wait(5s);
    double stalled = seconds(SteadyClock::now() - frozen);
    daemon_->thaw();
    ASSERT_EQ(code, 0) << c.name << ": the recording did not end";
    ASSERT_EQ(count(rec->lines(), "{\"stopped\":"), 1) << c.name;
    const std::string stopped = rec->lines().back();
    // Nothing came from the moment the server froze: counted, and in both files up to the end.
    double secs = number(stopped, "secs");
    for (const char* side : {"me", "them"}) {
      EXPECT_GE(number(stopped, side), 1.0 - 0.3) << c.name << " " << side << ": " << stopped;
      EXPECT_LE(number(stopped, side), stalled + 0.3) << c.name << " " << side << ": " << stopped;
      auto path = call / (std::string(side) + ".wav");
      expectHeaderTrue(path);
      EXPECT_NEAR(readWav(path).size() / 16000.0, secs, 0.3) << c.name << " " << side;
    }
  }
}

TEST_P(RecordFaults, AStopRightAfterTheServerCameBackStillReachesTheEnd) {
  auto call = dir_.path() / "call";
  auto rec = recording(call);
  // The stop goes out the moment the recording says the server is back: its capture restarts
  // 0.4 s later.
  SteadyClock::time_point stopping;
  auto [killed, restarting] = restartDaemon(*rec, Process::server, [&] {
    rec->send("stop\n");
    stopping = SteadyClock::now();
  });
  ASSERT_FALSE(HasFailure());
  auto stopped = rec->waitFor("\"stopped\"");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(rec->wait(), 0);
  double secs = number(*stopped, "secs");
  // A side is away from the kill to the stop, unless its capture came back first (a busy
  // machine may pass the stop on later than that), which its "input" or "output" line before
  // "stopped" tells: then at least until the daemon was started again.
  const auto& lines = rec->lines();
  auto backAt = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("the sound server is back") != std::string::npos; });
  for (const char* side : {"me", "them"}) {
    const std::string cameBack = std::string(side) == "me" ? "{\"input\":" : "{\"output\":";
    bool captured = std::any_of(backAt, lines.end(), [&](const std::string& l) { return l.rfind(cameBack, 0) == 0; });
    double away = seconds((captured ? restarting : stopping) - killed);
    EXPECT_GE(number(*stopped, side), away - 0.2) << side << (captured ? " (capture back before the stop)" : "") << ": "
                                                  << *stopped;
    EXPECT_LT(number(*stopped, side), secs) << side;
    EXPECT_NEAR(readWav(call / (std::string(side) + ".wav")).size() / 16000.0, secs, 0.3) << side;
  }
}

// A capture of an output's monitor from a connection of the test's own, on the test's clock:
// how long the server took to start it and to have it hear the call, and when the call's tone
// sounded in it.
class ToneWitness {
 public:
  ToneWitness(platform::audio::AudioSystem& audio, platform::audio::DeviceId host) {
    auto asked = SteadyClock::now();
    stream_ = audio.openTap(host, "witness", [this, asked](const platform::audio::BufferList& b, std::optional<double>) {
      float peak = 0;
      for (float x : b.buffers.at(0)) peak = std::max(peak, std::fabs(x));
      auto now = SteadyClock::now();
      auto at = b.hostTime.value_or(now);
      std::lock_guard lock(m_);
      if (!started_) started_ = seconds(now - asked);
      if (peak > 0.25f && !heard_) heard_ = seconds(now - asked);
      if (peak > 0.25f)
        loud_.push_back({at, at + std::chrono::duration_cast<SteadyClock::duration>(
                                      std::chrono::duration<double>(b.frames / b.format.sampleRate))});
      delivered_.notify_all();
    });
    stream_->start();
  }
  // Seconds from the request to the first delivery.
  double started() {
    std::unique_lock lock(m_);
    delivered_.wait_for(lock, 10s, [&] { return started_.has_value(); });
    return started_.value_or(10.0);
  }
  // Seconds from the request to the first tone it delivered.
  double heard() {
    std::unique_lock lock(m_);
    delivered_.wait_for(lock, 10s, [&] { return heard_.has_value(); });
    return heard_.value_or(10.0);
  }
  // The stretches of tone, as captured.
  std::vector<std::pair<SteadyClock::time_point, SteadyClock::time_point>> loud() {
    std::lock_guard lock(m_);
    return loud_;
  }

 private:
  std::unique_ptr<platform::audio::CaptureStream> stream_;
  std::mutex m_;
  std::condition_variable delivered_;
  std::optional<double> started_, heard_;
  std::vector<std::pair<SteadyClock::time_point, SteadyClock::time_point>> loud_;
};

// The device whose UID is `uid`, asked for until the server lists it (a busy one may answer late).
platform::audio::DeviceId byUid(platform::audio::AudioSystem& audio, const std::string& uid) {
  for (int i = 0; i < 100; ++i) {
    for (auto d : audio.devices().value_or(std::vector<platform::audio::DeviceId>{}))
      if (audio.deviceUid(d) == uid) return d;
    std::this_thread::sleep_for(100ms);
  }
  return platform::audio::kNoDevice;
}

// A call application's player follows the default output with a short buffer. The tap moves with
// it, the old capture going on until the new one delivers: what plays meanwhile on the new output
// is lost, and counted. Witnesses beside the recording tell the silences the server itself played
// (a player that underruns on a busy machine, a move that takes a while), which no recording can
// fill, and how long after the call sounded on the new output a capture of it opened on the
// change notice, as the recording opens its own, heard it there (the recording cannot be quicker).
TEST_P(RecordFaults, SwitchingTheDefaultOutputKeepsTheCallsSound) {
  auto call = dir_.path() / "call";
  auto longTone = dir_.path() / "long.wav";
  writeTone(longTone, 2.5);
  auto [witnessFiles, witnesses] = spawnWitnesses();
  auto rec = recording(call);
  ASSERT_FALSE(HasFailure());
  players_.push_back(daemon_->spawn({"paplay", "--latency-msec=30", longTone.string()}));
  bool heard = false;
  for (int i = 0; i < 5 && !heard; ++i) {
    auto level = rec->waitFor("\"level\"", 3s);
    heard = level && number(*level, "them") > 0.1;
  }
  ASSERT_TRUE(heard) << rec->errors();
  auto audio = platform::audio::makePulseAudioSystem(daemon_->server(), "witness");
  const auto speakers = byUid(*audio, "speakers"), headset = byUid(*audio, "headset");
  ASSERT_NE(speakers, platform::audio::kNoDevice);
  ASSERT_NE(headset, platform::audio::kNoDevice);
  ToneWitness before(*audio, speakers), onHeadset(*audio, headset);
  before.started();
  onHeadset.started();
  // Opened when the notice comes, not after pactl returns: a busy server may start a stream
  // slowly at the switch and quickly a moment later.
  struct Follower {
    std::mutex m;
    std::condition_variable made;
    bool done = false;
    std::unique_ptr<ToneWitness> witness;
  };
  auto follower = std::make_shared<Follower>();
  audio->addListener(platform::audio::Change::defaultOutput, [follower, a = audio.get(), headset] {
    std::lock_guard lock(follower->m);
    if (follower->done || follower->witness || a->defaultOutput() != headset) return;
    try {
      follower->witness = std::make_unique<ToneWitness>(*a, headset);
    } catch (const platform::audio::AudioError&) {
      return;
    }
    follower->made.notify_all();
  });
  // Its capture goes before the connection it runs on, however the test ends.
  struct StopFollowing {
    std::shared_ptr<Follower> f;
    ~StopFollowing() {
      std::lock_guard lock(f->m);
      f->done = true;
      f->witness.reset();
    }
  } stopFollowing{follower};
  daemon_->pactlOk({"set-default-sink", "headset"});
  ToneWitness* fresh = nullptr;
  {
    std::unique_lock lock(follower->m);
    follower->made.wait_for(lock, 10s, [&] { return follower->witness != nullptr; });
    fresh = follower->witness.get();
  }
  ASSERT_NE(fresh, nullptr) << "no notice of the new default output reached a client";
  const double freshRequestToHeard = fresh->heard();
  EXPECT_EQ(rec->waitFor("\"output\""), R"({"output":{"name":"Headset","speakers":true,"transport":"virtual"}})");
  waitpid(players_.back(), nullptr, 0);
  players_.clear();
  rec->send("stop\n");
  auto stopped = rec->waitFor("\"stopped\"");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(rec->wait(), 0);
  for (pid_t w : witnesses) {
    kill(w, SIGINT);
    waitpid(w, nullptr, 0);
  }
  // The silences within the call on each output (before and after the move)...
  double serverQuiet = 0;
  for (const auto& w : witnessFiles) {
    auto heard = readWav(w);
    // At 48 kHz: the same stretch in samples as at 16 kHz, three times as many of them.
    serverQuiet += quietWithinTheSound(heard) / 3;
  }
  // ...and between the call leaving the speakers and sounding on the headset, on one clock.
  auto arrived = onHeadset.loud();
  if (!arrived.empty()) {
    std::optional<SteadyClock::time_point> leftSpeakers;
    for (const auto& [from, to] : before.loud())
      if (from < arrived.front().first) leftSpeakers = to;
    if (leftSpeakers) serverQuiet += std::max(0.0, seconds(arrived.front().first - *leftSpeakers));
  }
  // From the call sounding on the headset to the fresh capture hearing it there; when the
  // witness beside it missed the call's arrival, from the fresh capture's request instead.
  double serverStart = freshRequestToHeard;
  if (!arrived.empty() && !fresh->loud().empty())
    serverStart = std::max(0.0, seconds(fresh->loud().front().first - arrived.front().first));
  auto them = readWav(call / "them.wav");
  const double quiet = quietWithinTheSound(them);
  const double gaps = number(*stopped, "them");
  std::printf("%s: quiet in them.wav %.3f s, counted %.2f s, server silent %.3f s, a capture opened on the notice heard the call %.3f s after it sounded there\n",
              platform::audio::testing::serverName(GetParam()), quiet, gaps, serverQuiet, serverStart);
  // Lost and counted: what is missing in the file is a gap, unless the server played nothing.
  EXPECT_LE(quiet, gaps + serverQuiet + 0.05) << *stopped;
  EXPECT_LE(gaps, quiet + 0.05) << *stopped;
  // Beyond the server's own silence, lost no more than a switch takes, or than a new capture of
  // the output took to hear the call then.
  const double bound = serverQuiet + std::max(0.2, serverStart + 0.1);
  EXPECT_LE(quiet, bound) << "the server played silence for " << serverQuiet << " s at most";
  EXPECT_LE(gaps, bound) << *stopped;
}

// How much of a steady tone a recording holds, in 10 ms blocks: those at more than half the
// tone's level are heard; quieter ones between the first and the last heard one are missing.
struct ToneFigures {
  double heard = 0, missing = 0;
};

ToneFigures toneIn(const std::vector<float>& s, size_t rate) {
  const size_t block = rate / 100;
  std::vector<bool> loud;
  for (size_t b = 0; (b + 1) * block <= s.size(); ++b) {
    double energy = 0;
    for (size_t i = b * block; i < (b + 1) * block; ++i) energy += double(s[i]) * s[i];
    loud.push_back(std::sqrt(energy / block) > 0.5 * 0.5 / std::sqrt(2.0));
  }
  auto first = std::find(loud.begin(), loud.end(), true);
  auto last = std::find(loud.rbegin(), loud.rend(), true).base();
  ToneFigures f;
  for (auto it = first; it < last; ++it) (*it ? f.heard : f.missing) += 0.01;
  return f;
}

// What a flapping output left: the call's tone in them.wav and in witness captures of both
// outputs' monitors beside the recorder, the gaps counted and the recording's length.
struct FlapFigures {
  ToneFigures them;
  double serverLost = 0;  // seconds within the tone that neither output played
  double gaps = 0, secs = 0, themSeconds = 0, meSeconds = 0;
};

// The default output switched `switches` times, every `every`, between the speakers and the
// headset under a call player that follows it with a short buffer.
class FlappingOutput : public RecordFaults {
 protected:
  FlapFigures flap(int switches, std::chrono::milliseconds every) {
    FlapFigures f;
    auto call = dir_.path() / "call";
    auto longTone = dir_.path() / "long.wav";
    // Longer than the switches can take: the player is stopped a second after the last one, so
    // every switch falls within the call's sound (a busy pactl spreads them out).
    writeTone(longTone, 60.0);
    auto rec = recording(call);
    if (HasFailure()) return f;
    // Witnesses of both outputs on the test's clock: the tone either of them played.
    auto audio = platform::audio::makePulseAudioSystem(daemon_->server(), "witness");
    ToneWitness onSpeakers(*audio, byUid(*audio, "speakers")), onHeadset(*audio, byUid(*audio, "headset"));
    onSpeakers.started();
    onHeadset.started();
    players_.push_back(daemon_->spawn({"paplay", "--latency-msec=30", longTone.string()}));
    bool heard = false;
    for (int i = 0; i < 5 && !heard; ++i) {
      auto level = rec->waitFor("\"level\"", 3s);
      heard = level && number(*level, "them") > 0.1;
    }
    EXPECT_TRUE(heard) << rec->errors();
    auto next = SteadyClock::now();
    for (int i = 0; i < switches; ++i) {
      std::this_thread::sleep_until(next += every);
      daemon_->pactlOk({"set-default-sink", i % 2 == 0 ? "headset" : "speakers"});
    }
    std::this_thread::sleep_for(1s);
    kill(players_.back(), SIGTERM);
    waitpid(players_.back(), nullptr, 0);
    players_.clear();
    rec->send("stop\n");
    auto stopped = rec->waitFor("\"stopped\"");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(rec->wait(), 0);
    if (!stopped) return f;
    f.gaps = number(*stopped, "them");
    f.secs = number(*stopped, "secs");
    auto them = readWav(call / "them.wav");
    f.them = toneIn(them, 16000);
    f.themSeconds = them.size() / 16000.0;
    f.meSeconds = readWav(call / "me.wav").size() / 16000.0;
    // Both witnesses' stretches of tone as one: where both heard it (a stream rewound on the old
    // output and played again on the new one, or heard on both) it was played once.
    auto loud = onSpeakers.loud();
    for (const auto& l : onHeadset.loud()) loud.push_back(l);
    std::sort(loud.begin(), loud.end());
    if (!loud.empty()) {
      double played = 0;
      auto [from, to] = loud.front();
      for (const auto& [a, b] : loud) {
        if (a > to + 1ms) {
          played += seconds(to - from);
          from = a;
        }
        to = std::max(to, b);
      }
      played += seconds(to - from);
      f.serverLost = std::max(0.0, seconds(to - loud.front().first) - played);
    }
    // Each output's share tells a player that did not follow the default from a tap that did not.
    auto total = [](const auto& stretches) {
      double s = 0;
      for (const auto& [a, b] : stretches) s += seconds(b - a);
      return s;
    };
    std::printf("%s: %d switches: them.wav tone %.2f s, missing %.2f s, gaps %.2f s, server lost %.2f s "
                "(speakers played %.2f s, headset %.2f s), them.wav %.2f s, me.wav %.2f s, secs %.2f, %d output lines\n",
                platform::audio::testing::serverName(GetParam()), switches, f.them.heard, f.them.missing, f.gaps,
                f.serverLost, total(onSpeakers.loud()), total(onHeadset.loud()), f.themSeconds, f.meSeconds, f.secs,
                static_cast<int>(std::count_if(rec->lines().begin(), rec->lines().end(),
                                               [](const std::string& l) { return l.starts_with("{\"output\""); })));
    return f;
  }
};

// Where the tap's old and new captures overlap at each switch, one of them heard the call and
// the other silence: the file keeps the call, so the tone is whole but for what was counted.
// The witnesses tell what the server itself lost (on a busy machine the player underruns).
TEST_P(FlappingOutput, AFlappingOutputLeavesTheCallWholeInTheFile) {
  auto f = flap(8, 250ms);
  ASSERT_FALSE(HasFailure());
  const double serverLost = f.serverLost;
  // What went missing is counted as a gap, and nothing else is: the new capture starts some
  // tens of milliseconds after the call moved, and that much is gone at each switch. On a busy
  // machine a switch can take longer than the stretch a vanished call is looked for in, so a
  // good part of it, not all, is asked for here (the track's own tests count it exactly).
  EXPECT_LE(0.4 * f.them.missing, f.gaps + 0.05 + serverLost);
  EXPECT_LE(f.gaps, f.them.missing + 0.08);
  EXPECT_NEAR(f.themSeconds, f.secs, 0.1);
  EXPECT_NEAR(f.themSeconds, f.meSeconds, 0.2);
}



// A restart brings both sides back with one line each for the new microphone and output. On
// PipeWire the whole stack restarts, and then its Pulse server alone.
TEST_P(RecordFaults, BothSidesComeBackWhenTheSoundServerRestarts) {
  std::vector<Process> processes{Process::server};
  if (GetParam() == SoundServer::pipewire) processes.push_back(Process::pulseServer);
  for (Process which : processes) {
    SCOPED_TRACE(which == Process::server ? "the server restarted" : "the Pulse server restarted");
    auto call = dir_.path() / (which == Process::server ? "call" : "call-pulse");
    auto spawned = SteadyClock::now();
    SteadyClock::time_point ready;
    auto rec = recording(call, &ready);
    ASSERT_FALSE(HasFailure());
    auto [killed, restarting] = restartDaemon(*rec, which);
    size_t back = rec->lines().size();
    EXPECT_EQ(rec->waitFor("\"input\""), R"({"input":{"name":"Desk","picked":true}})");
    // Written once the tap runs again.
    EXPECT_EQ(rec->waitFor("\"output\""), R"({"output":{"name":"Speakers","speakers":true,"transport":"virtual"}})");

    // The two tones are played side by side; each side's tone lies where it sounded, which on a
    // busy machine may be a good part of a second apart for the two players.
    struct Played {
      const char* side;
      SteadyClock::time_point from, out;
    };
    std::vector<Played> played;
    for (const auto& [side, sink] : {std::pair{"them", "speakers"}, std::pair{"me", "micfeed"}}) {
      played.push_back({side, SteadyClock::now(), {}});
      play(sink);
    }
    EXPECT_TRUE(bothHeard(*rec, 6)) << rec->errors();
    // paplay ends once the server has played the whole tone.
    for (size_t i = 0; i < players_.size(); ++i) {
      waitpid(players_[i], nullptr, 0);
      played[i].out = SteadyClock::now();
    }
    players_.clear();
    rec->send("stop\n");
    auto stopped = rec->waitFor("\"stopped\"");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(rec->wait(), 0);
    EXPECT_EQ(count(rec->lines(), "the sound server went away"), 1);
    EXPECT_EQ(count(rec->lines(), "the sound server is back"), 1);
    const std::vector<std::string> after(rec->lines().begin() + static_cast<long>(back), rec->lines().end());
    std::string events;
    for (const auto& l : after)
      if (l.find("\"level\"") == std::string::npos) events += l + "\n";
    EXPECT_EQ(count(after, "{\"input\":"), 1) << events;
    EXPECT_EQ(count(after, "{\"output\":"), 1) << events;

    // Nothing can have been captured between the kill and the start of the new daemon; 0.1 s
    // allows for the program's estimate of when a buffer was captured.
    double away = seconds(restarting - killed);
    double secs = number(*stopped, "secs");
    for (const char* side : {"me", "them"}) {
      double gap = number(*stopped, side);
      EXPECT_GE(gap, away - 0.1) << side << ": " << *stopped;
      EXPECT_LT(gap, secs) << side;
    }
    // Both files run to the end of the recording, the time away (over a second) filled, so the
    // tone played after the restart sits where it sounded in each (bounds as in the test of the
    // first second: time zero lies between the spawn and "ready", the tone sounded after its
    // player started and 1.5 s before it ended).
    for (const auto& p : played) {
      auto wav = readWav(call / (std::string(p.side) + ".wav"));
      EXPECT_NEAR(wav.size() / 16000.0, secs, 0.5) << p.side;
      double at = onset(wav);
      ASSERT_GT(at, 0) << "no tone in " << p.side << ".wav";
      EXPECT_GE(at, seconds(p.from - ready) - 0.1) << p.side;
      EXPECT_LE(at, seconds(p.out - spawned) - 1.5 + 0.2) << p.side;
    }
  }
}

// A tmpfs of `size` mounted on `dir` in a mount namespace of this thread's own, which the
// programs it starts share; the thread goes back to its namespace afterwards.
class PrivateTmpfs {
 public:
  static std::unique_ptr<PrivateTmpfs> mount(const std::filesystem::path& dir, const std::string& size,
                                             std::string& why) {
    std::unique_ptr<PrivateTmpfs> m(new PrivateTmpfs);
    m->dir_ = dir;
    m->home_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (m->home_ < 0 || ::unshare(CLONE_NEWNS) != 0) {
      why = std::string("no mount namespace of our own: ") + std::strerror(errno);
      return nullptr;
    }
    m->entered_ = true;
    std::filesystem::create_directories(dir);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      why = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
      return nullptr;
    }
    m->mounted_ = true;
    return m;
  }
  ~PrivateTmpfs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (entered_) (void)::setns(home_, CLONE_NEWNS);
    if (home_ >= 0) ::close(home_);
  }

 private:
  PrivateTmpfs() = default;
  std::filesystem::path dir_;
  int home_ = -1;
  bool entered_ = false, mounted_ = false;
};

// Takes every free byte of the file system that holds `file`.
void fillDisk(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::vector<char> block(1 << 16, 1);
  for (size_t n = block.size(); n >= 1; n /= 2)
    while (::write(fd, block.data(), n) == static_cast<ssize_t>(n)) {
    }
  ::close(fd);
}

// Samples a recorded file holds now, as its size tells (its header is kept true after every write).
size_t samplesIn(const std::filesystem::path& wav) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(wav, ec);
  return ec || size < 44 ? 0 : static_cast<size_t>((size - 44) / 2);
}

TEST_P(RecordFaults, AFullDiskLeavesFilesThatTellTheTruthAndKeepTheirTime) {
  std::string why;
  auto disk = PrivateTmpfs::mount(dir_.path() / "disk", "3m", why);
  if (!disk) GTEST_SKIP() << why;
  auto call = dir_.path() / "disk" / "call";
  auto filler = dir_.path() / "disk" / "filler";
  auto rec = recording(call);
  ASSERT_FALSE(HasFailure());
  // Both sides sound throughout: the silence that stands for the writes that failed is then the
  // only silence in the files, and shows where and how much was lost.
  auto longTone = dir_.path() / "long.wav";
  writeTone(longTone, 10);
  for (const char* sink : {"speakers", "micfeed"})
    players_.push_back(daemon_->spawn({"paplay", "--device=" + std::string(sink), longTone.string()}));
  ASSERT_TRUE(bothHeard(*rec, 6)) << rec->errors();

  // Two stretches without room, each followed by room again. The recorder writes twice a second,
  // in step with the level line these stretches start from: what is lost runs from its first
  // write after the disk filled to its first write that finds room again, which may lie half a
  // second either way of the time the disk was full, at every stretch alike. So the files, not
  // that time, show the loss: it begins where a file stood just before room came back.
  std::map<std::string, std::vector<size_t>> stood;
  for (auto stretch : {1500ms, 1000ms}) {
    fillDisk(filler);
    std::this_thread::sleep_for(stretch);
    for (const char* side : {"me", "them"}) stood[side].push_back(samplesIn(call / (std::string(side) + ".wav")));
    std::filesystem::remove(filler);
    std::this_thread::sleep_for(1000ms);
  }
  rec->send("stop\n");
  auto stopped = rec->waitFor("\"stopped\"");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(rec->wait(), 0);

  // One warning a stretch and side.
  std::string warnings;
  for (const auto& l : rec->lines())
    if (l.rfind("{\"warn\":", 0) == 0) warnings += l + "\n";
  EXPECT_EQ(count(rec->lines(), R"({"warn":"me: write failed: No space left on device"})"), 2) << warnings;
  EXPECT_EQ(count(rec->lines(), R"({"warn":"them: write failed: No space left on device"})"), 2) << warnings;
  // ...and on standard error, with the file and what to do.
  for (const char* side : {"me", "them"}) {
    const std::string errors = rec->errors();
    const std::string line = "orvik-meet: " + (call / (std::string(side) + ".wav")).string() +
                             ": write failed: No space left on device; ";
    size_t n = 0;
    for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++n;
    EXPECT_EQ(n, 2u) << side << ": " << errors;
  }
  double secs = number(*stopped, "secs");
  for (const char* side : {"me", "them"}) {
    auto path = call / (std::string(side) + ".wav");
    expectHeaderTrue(path);
    SF_INFO info{};
    auto s = readWav(path, &info);
    EXPECT_EQ(info.samplerate, 16000);
    // The stretches that failed are in the file as silence: its time is the recording's. The
    // two sides may end apart by what a busy machine's scheduler holds back.
    EXPECT_NEAR(s.size() / 16000.0, secs, 1.0) << side << ": " << *stopped;
    // The sound runs up to where the file stood while the disk was full, and silence follows.
    for (size_t at : stood[side]) {
      ASSERT_GT(at, 160u) << side;
      ASSERT_LT(at, s.size()) << side;
      float before = 0;
      for (size_t i = at - 160; i < at; ++i) before = std::max(before, std::fabs(s[i]));
      EXPECT_GT(before, 0.25f) << side << ": no sound before " << at / 16000.0 << " s";
      size_t end = at;
      while (end < s.size() && s[end] == 0.f) ++end;
      EXPECT_GE(end - at, 80u) << side << ": no silence at " << at / 16000.0 << " s";
    }
    // Every silence within the sound stands for time lost, and the summary counts exactly that:
    // the writes that failed, and whatever a busy machine's server dropped.
    EXPECT_NEAR(number(*stopped, side), quietWithinTheSound(s), 0.02) << side << ": " << *stopped;
  }
}

// The output folder on a drive whose writes block for seconds, and `stop` while they do: the
// level line keeps coming, `stopped` waits for the disk, and both files hold the recording's
// time once, with nothing counted lost.
TEST_P(RecordFaults, ADiskThatBlocksWritesHoldsUpNeitherTheLevelNorTheFilesTime) {
  auto flag = dir_.path() / "writes-blocked";
  auto call = dir_.path() / "call";
  auto rec = record({"record", call.string(), "desk"}, 0, {},
                    {{"LD_PRELOAD", ORVIK_MEET_BLOCKED_DISK_SHIM}, {"ORVIK_TEST_BLOCK_WRITES", flag.string()}});
  ASSERT_EQ(rec->waitFor("\"ready\""), R"({"mic":true,"ready":true,"them":true})");
  ASSERT_TRUE(rec->waitFor("\"level\""));
  // The files' time zero is when capture started, some tenths before "ready" is read on a busy
  // machine. A witness of the speakers tells it on the test's clock: the call's tone sounded
  // once, so the file starts as long before that as the tone lies into them.wav.
  auto audio = platform::audio::makePulseAudioSystem(daemon_->server(), "witness");
  ToneWitness witness(*audio, byUid(*audio, "speakers"));
  witness.started();
  play("speakers");
  play("micfeed");
  for (pid_t p : players_) waitpid(p, nullptr, 0);
  players_.clear();

  std::ofstream(flag) << "blocked";
  auto blocked = SteadyClock::now();
  int levels = 0;
  while (SteadyClock::now() - blocked < 2500ms) {
    auto line = rec->readLine(100ms);
    levels += line && line->find("\"level\"") != std::string::npos;
  }
  EXPECT_GE(levels, 2);
  rec->send("stop\n");
  const auto stopSent = SteadyClock::now();
  EXPECT_FALSE(rec->waitFor("\"stopped\"", 1000ms)) << "the files were not written yet";
  std::filesystem::remove(flag);
  auto stopped = rec->waitFor("\"stopped\"");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(rec->wait(), 0);

  const auto sounded = witness.loud();
  ASSERT_FALSE(sounded.empty()) << "the witness heard no tone";
  const double into = onset(readWav(call / "them.wav"));
  ASSERT_GE(into, 0.0) << "no tone in them.wav";
  const auto zero = sounded.front().first - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(into));
  const double recorded = seconds(stopSent - zero);
  // The recording ends at the stop, not when the writes resumed a second later; a busy machine
  // may take a few tenths to get to the stop.
  double secs = number(*stopped, "secs");
  EXPECT_GE(secs, recorded - 0.3) << *stopped;
  EXPECT_LE(secs, recorded + 0.7) << *stopped;
  for (const char* side : {"me", "them"}) {
    auto path = call / (std::string(side) + ".wav");
    expectHeaderTrue(path);
    auto wav = readWav(path);
    EXPECT_NEAR(wav.size() / 16000.0, secs, 0.1) << side << ": " << *stopped;
    EXPECT_EQ(soundStretches(wav).size(), 1u) << side;
    // The blocked writes cost nothing; a busy machine's server may drop a fragment or two.
    EXPECT_LE(number(*stopped, side), 0.4) << side << ": " << *stopped;
  }
}

TEST_P(RecordFaults, SoundFromTheMomentOfReadyIsInBothFilesAtItsTime) {
  // Both sinks deliver nothing at first (suspended): the recorder's files must still start when
  // capture started, not when sound first came.
  daemon_->pactlOk({"suspend-sink", "speakers", "1"});
  daemon_->pactlOk({"suspend-sink", "micfeed", "1"});
  auto call = dir_.path() / "call";
  auto spawned = SteadyClock::now();
  auto rec = record({"record", call.string(), "desk"});
  ASSERT_EQ(rec->waitFor("\"ready\""), R"({"mic":true,"ready":true,"them":true})");
  auto ready = SteadyClock::now();
  std::this_thread::sleep_for(1s);
  daemon_->pactlOk({"suspend-sink", "speakers", "0"});
  daemon_->pactlOk({"suspend-sink", "micfeed", "0"});
  auto played = SteadyClock::now();
  play("speakers");
  play("micfeed");
  EXPECT_TRUE(bothHeard(*rec, 6)) << rec->errors();
  // paplay ends once the server has played the whole tone (1.5 s).
  for (pid_t p : players_) waitpid(p, nullptr, 0);
  players_.clear();
  auto played_out = SteadyClock::now();
  rec->send("stop\n");
  ASSERT_TRUE(rec->waitFor("\"stopped\""));
  EXPECT_EQ(rec->wait(), 0);

  // Time zero of the files lies between the spawn and "ready". The tone can't sound before it
  // was played, and it had started 1.5 s before paplay ended. So it lies at least
  // (played - ready) into each file and at most (played_out - 1.5 - spawned), each give or take
  // 100 ms for the program's estimate of when a buffer was captured and the resampler, plus,
  // late, what the server holds back: the monitor's 20 ms fragments and its scheduling.
  double earliest = seconds(played - ready) - 0.1;
  double latest = seconds(played_out - spawned) - 1.5 + 0.1 + 0.1;
  for (const char* side : {"me", "them"}) {
    double at = onset(readWav(call / (std::string(side) + ".wav")));
    EXPECT_GE(at, earliest) << side;
    EXPECT_LE(at, latest) << side;
  }
}

// A field of /proc/<pid>/status in kB; -1 when absent.
long statusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

// The ids of a process's threads.
std::set<std::string> threadsOf(pid_t pid) {
  std::set<std::string> ids;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    ids.insert(e.path().filename().string());
  return ids;
}

bool maps(pid_t pid, const std::string& library) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  return std::string((std::istreambuf_iterator<char>(in)), {}).find(library) != std::string::npos;
}

// Below a recording's peak address space the program either records or says it ran out of
// memory in one line; it never aborts or hangs, and its files stay valid.
// The address and thread sanitizers reserve terabytes of address space for their shadow memory:
// under them no address-space limit leaves the program room to start.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif
#else
constexpr bool kShadowMemory = false;
#endif

TEST_P(RecordFaults, UnderAnAddressSpaceLimitMemoryRunningOutIsOneClearLine) {
  if (kShadowMemory) GTEST_SKIP() << "an address-space limit does not hold a sanitizer build";
  const auto modelFile = dir_.path() / "data" / "Sonveil" / "Models" / sonveil::Repo(sonveil::Repo::vad).folderName() /
                         std::string(sonveil::ModelNames::VAD::sileroVadFile);
  struct Case {
    std::string model;
    std::function<void()> install;
    const char* library;  // mapped once the model has run
    std::vector<double> shares;
  };
  // A small model that runs on the runtime's own kernels, and one of the real one's size whose
  // products load OpenBLAS with its large work buffer. Near the peak the recording runs short
  // after it is ready, at a quarter before it can start.
  const std::vector<Case> cases{
      {"small model", [&] { sonveil::testing::writeEnergyVadModel(modelFile); }, nullptr,
       {0.25, 0.97, 0.98, 0.99, 1.0, 1.01}},
      {"full-size model", [&] { sonveil::testing::writeFullSizeVadModel(modelFile); }, "libopenblas",
       {0.35, 0.5, 0.75, 0.97, 1.0}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(modelFile);
    c.install();
    long peak = 0;
    {
      auto rec = record({"record", (dir_.path() / ("free " + c.model)).string(), "desk"});
      ASSERT_TRUE(rec->waitFor("\"ready\"")) << c.model;
      if (c.library) {
        for (int i = 0; i < 200 && !maps(rec->pid(), c.library); ++i) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(maps(rec->pid(), c.library)) << c.model << ": the model did not run";
      }
      play("speakers");
      play("micfeed");
      EXPECT_TRUE(bothHeard(*rec, 4)) << c.model;
      peak = statusField(rec->pid(), "VmPeak");
      rec->send("stop\n");
      ASSERT_EQ(rec->wait(), 0) << c.model;
      for (pid_t p : players_) platform::audio::testing::stopProcess(p);
      players_.clear();
    }
    if (peak <= 0) GTEST_SKIP() << "no VmPeak in /proc";
    for (double share : c.shares) {
      const std::string what = c.model + " at " + std::to_string(share) + " of " + std::to_string(peak) + " kB";
      rlim_t limit = static_cast<rlim_t>(share * static_cast<double>(peak)) * 1024;
      auto out = dir_.path() / ("limited " + what);
      auto rec = record({"record", out.string(), "desk"}, 0, [limit] {
        struct rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
      });
      // Two level lines or the end, whichever comes first, with sound on both sides.
      play("speakers");
      play("micfeed");
      for (int levels = 0; levels < 2 && rec->readLine(5s);)
        levels += rec->lines().back().find("\"level\"") != std::string::npos;
      rec->send("stop\n");
      auto code = rec->wait(10s);
      ASSERT_TRUE(code) << what << ": the recording did not end";
      EXPECT_EQ(rec->signalled(), 0) << what << ": " << rec->errors();
      const auto& lines = rec->lines();
      ASSERT_FALSE(lines.empty()) << what << ": " << rec->errors();
      if (*code == 0) {
        EXPECT_EQ(lines.back().rfind("{\"stopped\":", 0), 0u) << what;
        EXPECT_EQ(count(lines, "\"error\""), 0) << what;
      } else {
        EXPECT_EQ(*code, 1) << what;
        EXPECT_EQ(lines.back(), R"({"error":"out of memory"})") << what << ": " << rec->errors();
        EXPECT_EQ(count(lines, "\"error\""), 1) << what;
      }
      // What a level line counted as recorded is in the files, however the recording ended.
      double counted = 0;
      for (const auto& l : lines)
        if (l.find("\"level\"") != std::string::npos) counted = number(l, "secs");
      double kept = 0;
      for (const char* side : {"me.wav", "them.wav"}) {
        if (!std::filesystem::exists(out / side)) continue;
        expectHeaderTrue(out / side);
        kept = std::max(kept, static_cast<double>(readWav(out / side).size()) / 16000);
      }
      EXPECT_GE(kept, counted - 0.1) << what;
      for (pid_t p : players_) platform::audio::testing::stopProcess(p);
      players_.clear();
    }
  }
}

// A recording under way makes no thread and loads no library: what would fail for want of
// memory then is in hand by the time it says it is ready, when failing is still a clear line.
TEST_P(RecordFaults, EverythingARecordingNeedsIsInHandWhenItIsReady) {
  sonveil::testing::writeEnergyVadModel(dir_.path() / "data" / "Sonveil" / "Models" /
                                        sonveil::Repo(sonveil::Repo::vad).folderName() /
                                        std::string(sonveil::ModelNames::VAD::sileroVadFile));
  auto rec = record({"record", (dir_.path() / "call").string(), "desk"});
  ASSERT_EQ(rec->waitFor("\"ready\""), R"({"mic":true,"ready":true,"them":true})");
  const auto atReady = threadsOf(rec->pid());
  // Both sides are captured at 48 kHz: their resampler is there before the first buffer.
  EXPECT_TRUE(maps(rec->pid(), "libsoxr"));
  play("speakers");
  play("micfeed");
  EXPECT_TRUE(bothHeard(*rec, 6)) << rec->errors();
  ASSERT_TRUE(rec->waitFor("\"level\""));
  for (const auto& id : threadsOf(rec->pid())) EXPECT_TRUE(atReady.count(id)) << "thread " << id << " made after ready";
  rec->send("stop\n");
  ASSERT_TRUE(rec->waitFor("\"stopped\""));
  EXPECT_EQ(rec->wait(), 0);
}

// The set of blocked (SigBlk) and caught (SigCgt) signals of a process.
struct SignalState {
  uint64_t blocked = 0, caught = 0;
};
std::optional<SignalState> signalState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  SignalState st;
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("SigBlk:", 0) == 0) st.blocked = std::stoull(line.substr(7), nullptr, 16), any = true;
    if (line.rfind("SigCgt:", 0) == 0) st.caught = std::stoull(line.substr(7), nullptr, 16);
  }
  if (!any) return std::nullopt;
  return st;
}

// Waits until the program's own code runs: it has replaced the forked test and blocks or
// catches the stop signals, which neither exec nor the dynamic loader ever does. Before that
// moment no program can say what a signal does.
bool waitUntilTheProgramRuns(pid_t pid) {
  const auto program = std::filesystem::canonical(ORVIK_MEET_PROGRAM);
  const uint64_t stops = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1));
  for (int i = 0; i < 20000; ++i) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    auto st = signalState(pid);
    if (!ec && exe == program && st && (((st->blocked & stops) == stops) || ((st->caught & stops) == stops)))
      return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

using StartSignals = RecordFaults;

TEST_P(StartSignals, AStopSignalAtAnyMomentEndsTheRecordingTheNormalWay) {
  struct Case {
    int signal;
    bool pendingAtExec;  // came the instant exec returned
    std::chrono::microseconds after;  // else: this long after the program runs
  };
  const std::vector<Case> cases{
      {SIGTERM, true, 0us},      {SIGINT, true, 0us},       {SIGTERM, false, 0us},     {SIGINT, false, 0us},
      {SIGTERM, false, 2000us},  {SIGTERM, false, 10000us}, {SIGINT, false, 30000us},  {SIGTERM, false, 100000us},
      {SIGTERM, false, 300000us}};
  for (const auto& c : cases) {
    std::string what = std::string(strsignal(c.signal)) + (c.pendingAtExec ? " pending at exec" : " after ") +
                       (c.pendingAtExec ? "" : std::to_string(c.after.count()) + " us");
    auto out = dir_.path() / ("r-" + std::to_string(&c - cases.data()));
    auto rec = record({"record-room", out.string()}, c.pendingAtExec ? c.signal : 0);
    if (!c.pendingAtExec) {
      ASSERT_TRUE(waitUntilTheProgramRuns(rec->pid())) << what;
      std::this_thread::sleep_for(c.after);
      rec->signal(c.signal);
    }
    EXPECT_EQ(rec->wait(15s), 0) << what << ": ended by signal " << rec->signalled();
    // Whenever the signal came, the recording started and stopped: ready, then one stopped.
    EXPECT_EQ(count(rec->lines(), R"({"mic":true,"ready":true,"them":false})"), 1) << what;
    EXPECT_EQ(count(rec->lines(), "{\"stopped\":"), 1) << what;
    for (const char* side : {"me.wav", "them.wav"}) {
      SF_INFO info{};
      readWav(out / side, &info);
      EXPECT_EQ(info.samplerate, 16000) << what << " " << side;
      expectHeaderTrue(out / side);
    }
  }
}

// OpenBLAS starts a thread per core when it loads, which made up most of the start-up; the
// program opens it on first use, and a recording without a speech model never uses it.
TEST_P(StartSignals, ARecordingLoadsNoBlasLibraryBeforeAModelRuns) {
  auto rec = record({"record-room", (dir_.path() / "room").string()});
  ASSERT_TRUE(rec->waitFor("\"ready\""));
  if (count(rec->lines(), "no vad") == 0) {
    ASSERT_TRUE(rec->waitFor("no vad"));
  }
  std::ifstream maps("/proc/" + std::to_string(rec->pid()) + "/maps");
  const std::string all((std::istreambuf_iterator<char>(maps)), {});
  EXPECT_EQ(all.find("libopenblas"), std::string::npos);
  rec->send("stop\n");
  EXPECT_EQ(rec->wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(, RecordFaults, platform::audio::testing::soundServers(),
                         platform::audio::testing::SoundServerName());
INSTANTIATE_TEST_SUITE_P(, FlappingOutput, platform::audio::testing::soundServers(),
                         platform::audio::testing::SoundServerName());
INSTANTIATE_TEST_SUITE_P(, StartSignals, platform::audio::testing::soundServers(),
                         platform::audio::testing::SoundServerName());

}  // namespace record_faults_test
}  // namespace
}  // namespace orvik::meet
