// orvik-meet record as the desktop application runs it, against a private PulseAudio daemon:
// a null sink stands for the speakers (its sound is the call's side) and a source remapped from
// a second null sink stands for the microphone, so the test can play into either side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "meet/tests/live_process.h"
#include "meet/tests/tone_file.h"
#include "platform/audio/testing/pulse_daemon.h"
#include "platform/audio/testing/sound_servers.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/vad/testing/energy_vad_model.h"

namespace orvik::meet {
namespace {
namespace record_pulse_test {

using platform::audio::testing::PulseDaemon;
using platform::audio::testing::SoundServer;
using testing::LiveProcess;
using namespace std::chrono_literals;
using ::platform::testing::TempDir;

struct WavInfo {
  SF_INFO info{};
  float peak = 0;
};

std::optional<WavInfo> readWav(const std::filesystem::path& path) {
  WavInfo w;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
  if (!f) return std::nullopt;
  std::vector<float> data(static_cast<size_t>(w.info.frames * w.info.channels));
  sf_readf_float(f, data.data(), w.info.frames);
  sf_close(f);
  for (float v : data) w.peak = std::max(w.peak, std::fabs(v));
  return w;
}

using orvik::meet::testing::writeTone;

class RecordPulse : public ::testing::TestWithParam<SoundServer> {
 protected:
  void SetUp() override {
    if (auto why = PulseDaemon::missing(GetParam())) GTEST_SKIP() << *why;
    PulseDaemon::Options o;
    o.server = GetParam();
    o.modules = {"module-null-sink sink_name=speakers sink_properties=device.description=Speakers",
                 "module-null-sink sink_name=other_out sink_properties=device.description=Headset",
                 "module-null-sink sink_name=micfeed sink_properties=device.description=Feed",
                 platform::audio::testing::silentMicrophone(GetParam(), "builtin_mic", "Builtin")};
    daemon_ = PulseDaemon::start(o);
    deskModule_ = daemon_->loadModule("module-remap-source",
                                      "source_name=desk master=micfeed.monitor source_properties=device.description=Desk");
    daemon_->pactlOk({"set-default-sink", "speakers"});
    daemon_->pactlOk({"set-default-source", "builtin_mic"});
    tone_ = dir_.path() / "tone.wav";
    writeTone(tone_, 1.5);
  }

  std::unique_ptr<LiveProcess> record(std::vector<std::string> args) {
    args.insert(args.begin(), ORVIK_MEET_PROGRAM);
    auto env = daemon_->clientEnvironment();
    // No model hub and no installed models: the speech model fails to load at once.
    env["REGISTRY_URL"] = "http://127.0.0.1:9";
    env["XDG_DATA_HOME"] = (dir_.path() / "data").string();
    return std::make_unique<LiveProcess>(args, env);
  }
  void play(const std::string& sink) { players_.push_back(daemon_->spawn({"paplay", "--device=" + sink, tone_.string()})); }
  void TearDown() override {
    for (pid_t p : players_) platform::audio::testing::stopProcess(p);
  }

  TempDir dir_;
  std::filesystem::path tone_;
  std::unique_ptr<PulseDaemon> daemon_;
  uint32_t deskModule_ = 0;
  std::vector<pid_t> players_;
};

TEST_P(RecordPulse, RecordsBothSidesWithLevelsPauseAndStop) {
  auto rec = record({"record", (dir_.path() / "call").string(), "desk"});
  EXPECT_EQ(rec->waitFor("\"input\""), R"({"input":{"name":"Desk","picked":true}})");
  EXPECT_EQ(rec->waitFor("\"ready\""), R"({"mic":true,"ready":true,"them":true})");
  EXPECT_EQ(rec->waitFor("\"output\""), R"({"output":{"name":"Speakers","speakers":true,"transport":"virtual"}})");

  play("speakers");
  play("micfeed");
  // Both sides are heard in the level ticks.
  bool heardMe = false, heardThem = false;
  for (int i = 0; i < 6 && !(heardMe && heardThem); ++i) {
    auto level = rec->waitFor("\"level\"", 3s);
    ASSERT_TRUE(level) << rec->errors();
    heardMe = heardMe || level->find("\"me\":0.0,") == std::string::npos;
    heardThem = heardThem || level->find("\"them\":0.0}") == std::string::npos;
  }
  EXPECT_TRUE(heardMe && heardThem);

  rec->send("  pause\t\n");
  std::this_thread::sleep_for(1500ms);
  rec->send("Pause\nresume\n");
  std::this_thread::sleep_for(500ms);
  rec->send("stop\n");
  auto stopped = rec->waitFor("\"stopped\"");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(rec->wait(), 0);
  EXPECT_TRUE(stopped->rfind(R"({"stopped":{"gaps":{"me":)", 0) == 0) << *stopped;

  for (const char* side : {"me.wav", "them.wav"}) {
    auto wav = readWav(dir_.path() / "call" / side);
    ASSERT_TRUE(wav) << side;
    EXPECT_EQ(wav->info.samplerate, 16000) << side;
    EXPECT_EQ(wav->info.channels, 1) << side;
    EXPECT_EQ(wav->info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << side;
    EXPECT_GT(wav->info.frames, 1600) << side;  // the server delivers in bursts: some may land in the pause
    EXPECT_GT(wav->peak, 0.05f) << side;
  }
}

// The call's side is the output's channels averaged: a full-scale stereo call is recorded at its
// own level on every server, never clipped (a server left to mix it to mono may add 3 dB).
TEST_P(RecordPulse, AFullScaleStereoCallIsRecordedAtItsLevel) {
  const float played = 0.95f;
  auto call = dir_.path() / "stereo.wav";
  {
    SF_INFO info{0, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0};
    SNDFILE* f = sf_open(call.c_str(), SFM_WRITE, &info);
    std::vector<float> frames;
    for (int i = 0; i < 48000; ++i) {
      float v = played * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
      frames.insert(frames.end(), {v, v});
    }
    sf_writef_float(f, frames.data(), 48000);
    sf_close(f);
  }
  auto rec = record({"record", (dir_.path() / "call").string(), "desk"});
  ASSERT_TRUE(rec->waitFor("\"ready\""));
  pid_t player = daemon_->spawn({"paplay", "--device=speakers", call.string()});
  waitpid(player, nullptr, 0);
  rec->send("stop\n");
  EXPECT_EQ(rec->wait(), 0);
  SF_INFO info{};
  SNDFILE* f = sf_open((dir_.path() / "call" / "them.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  std::vector<short> them(static_cast<size_t>(info.frames));
  sf_readf_short(f, them.data(), info.frames);
  sf_close(f);
  // The level is the median of the 10 ms blocks' peaks among those that hold the tone: on a busy
  // machine the player may underrun, and the resampler rings where the tone breaks off.
  std::vector<int> peaks;
  int clipped = 0;
  for (size_t at = 0; at + 160 <= them.size(); at += 160) {
    int peak = 0;
    for (size_t i = at; i < at + 160; ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(them[i])));
      clipped += them[i] == 32767 || them[i] == -32768;
    }
    if (peak > 0.5 * 32768 * played) peaks.push_back(peak);
  }
  ASSERT_GT(peaks.size(), 50u);
  std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
  EXPECT_NEAR(peaks[peaks.size() / 2] / 32768.0, played, 0.02);
  // A server left to mix it down clipped four samples in ten; a break in the tone may ring a few.
  EXPECT_LT(clipped, static_cast<int>(them.size() / 1000) + 1);
}

TEST_P(RecordPulse, EveryWayOfStoppingEndsWithOneStoppedLineAndValidFiles) {
  struct Case {
    std::string name;
    std::function<void(LiveProcess&)> stop;
  };
  const std::vector<Case> cases{
      {"stop line", [](LiveProcess& p) { p.send("stop\n"); }},
      {"end of input", [](LiveProcess& p) { p.closeInput(); }},
      {"SIGTERM", [](LiveProcess& p) { p.signal(SIGTERM); }},
      {"SIGINT", [](LiveProcess& p) { p.signal(SIGINT); }},
      {"stop and SIGTERM together",
       [](LiveProcess& p) {
         p.send("stop\n");
         p.signal(SIGTERM);
       }},
  };
  for (const auto& c : cases) {
    auto out = dir_.path() / ("r-" + std::to_string(&c - cases.data()));
    auto rec = record({"record-room", out.string()});
    ASSERT_TRUE(rec->waitFor("\"ready\"")) << c.name;
    c.stop(*rec);
    EXPECT_EQ(rec->wait(), 0) << c.name;
    int stoppedLines = 0;
    for (const auto& l : rec->lines()) stoppedLines += l.rfind("{\"stopped\":", 0) == 0;
    EXPECT_EQ(stoppedLines, 1) << c.name;
    for (const char* side : {"me.wav", "them.wav"}) {
      auto wav = readWav(out / side);
      ASSERT_TRUE(wav) << c.name << " " << side;
      EXPECT_EQ(wav->info.samplerate, 16000);
    }
    // Only the microphone is recorded in a room.
    EXPECT_EQ(readWav(out / "them.wav")->info.frames, 0) << c.name;
  }
}

// Each change is one line, however many notices the server sends for it: a microphone that
// goes while it is also the default input changes the device list and the default at once; a
// default output loaded again at another rate goes and comes back.
TEST_P(RecordPulse, FollowsTheMicrophoneAndTheOutputDeviceWithOneLineAChange) {
  auto rec = record({"record", (dir_.path() / "call").string(), "desk"});
  ASSERT_TRUE(rec->waitFor("\"ready\""));
  // The listeners are in place once the level clock runs.
  ASSERT_TRUE(rec->waitFor("\"level\""));

  // The microphone asked for goes: the default takes over, with one warning.
  daemon_->pactlOk({"set-default-source", "desk"});
  daemon_->unloadModule(deskModule_);
  EXPECT_EQ(rec->waitFor("\"warn\":\"me:"), R"({"warn":"me: the mic picked isn't here: the Mac's default"})");
  EXPECT_EQ(rec->waitFor("\"input\""), R"({"input":{"name":"Builtin","picked":false}})");

  // It comes back: the recording moves to it.
  deskModule_ = daemon_->loadModule("module-remap-source",
                                    "source_name=desk master=micfeed.monitor source_properties=device.description=Desk");
  EXPECT_EQ(rec->waitFor("\"input\""), R"({"input":{"name":"Desk","picked":true}})");

  daemon_->pactlOk({"set-default-sink", "other_out"});
  const std::string headsetLine = R"({"output":{"name":"Headset","speakers":true,"transport":"virtual"}})";
  EXPECT_EQ(rec->waitFor("\"output\""), headsetLine);
  const std::string dock = "sink_name=dock sink_properties=device.description=Dock";
  uint32_t dockModule = daemon_->loadModule("module-null-sink", dock + " rate=48000");
  daemon_->pactlOk({"set-default-sink", "dock"});
  const std::string dockLine = R"({"output":{"name":"Dock","speakers":true,"transport":"virtual"}})";
  EXPECT_EQ(rec->waitFor("\"output\""), dockLine);
  auto away = std::chrono::steady_clock::now();
  daemon_->unloadModule(dockModule);
  daemon_->loadModule("module-null-sink", dock + " rate=44100");
  daemon_->pactlOk({"set-default-sink", "dock"});
  auto back = std::chrono::steady_clock::now();
  // While the dock is away the server falls back to another output. An output's line comes
  // 0.6 s after its notice, with the output of that moment: only when the dock was away longer
  // than that (pactl is slow on a busy machine) may a line tell of the fallback, and then once.
  const std::string speakersLine = R"({"output":{"name":"Speakers","speakers":true,"transport":"virtual"}})";
  auto line = rec->waitFor("\"output\"");
  bool fallback = back - away >= 600ms && (line == headsetLine || line == speakersLine);
  if (fallback) line = rec->waitFor("\"output\"");
  EXPECT_EQ(line, dockLine) << "the dock was away for " << std::chrono::duration<double>(back - away).count() << " s";
  // Time for a second line of any change to come (an output's comes 0.6 s after its notice).
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  rec->send("stop\n");
  EXPECT_EQ(rec->wait(), 0);
  std::string events;
  int warnings = 0, inputs = 0, outputs = 0;
  for (const auto& l : rec->lines()) {
    if (l.find("\"level\"") == std::string::npos) events += l + "\n";
    warnings += l.find("the mic picked isn't here") != std::string::npos;
    inputs += l.rfind("{\"input\":", 0) == 0;
    outputs += l.rfind("{\"output\":", 0) == 0;
  }
  EXPECT_EQ(warnings, 1) << events;
  EXPECT_EQ(inputs, 3) << events;   // at the start, and one a change
  // At the start, the headset, the dock (and the fallback while it was away) and the dock again.
  EXPECT_EQ(outputs, fallback ? 5 : 4) << events;
}

TEST_P(RecordPulse, ReportsSpeechPiecesWithTheInstalledModel) {
  sonveil::testing::writeEnergyVadModel(dir_.path() / "data" / "Sonveil" / "Models" /
                                        sonveil::Repo(sonveil::Repo::vad).folderName() /
                                        std::string(sonveil::ModelNames::VAD::sileroVadFile));
  auto rec = record({"record-room", (dir_.path() / "room").string(), "desk"});
  ASSERT_TRUE(rec->waitFor("\"ready\""));
  play("micfeed");
  // The tone ends and its silence closes the piece; stopping closes any piece still open.
  std::this_thread::sleep_for(3000ms);
  rec->send("stop\n");
  EXPECT_EQ(rec->wait(), 0);
  std::vector<std::string> pieces;
  for (const auto& l : rec->lines())
    if (l.rfind("{\"piece\":", 0) == 0) pieces.push_back(l);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NE(pieces[0].find("\"side\":\"me\""), std::string::npos) << pieces[0];
  for (const auto& l : rec->lines()) EXPECT_EQ(l.find("no vad"), std::string::npos) << l;
}

TEST_P(RecordPulse, CheckHearsItsOwnToneThroughTheTap) {
  auto check = record({"check"});
  EXPECT_EQ(check->readLine(5s), R"({"heard":true})");
  EXPECT_EQ(check->wait(), 0);
}

TEST_P(RecordPulse, CheckWithoutAnOutputReportsTheTapError) {
  if (GetParam() == SoundServer::pipewire) GTEST_SKIP() << "PipeWire's Pulse server always keeps an output (a dummy one)";
  daemon_->pactlOk({"unload-module", "module-null-sink"});
  auto check = record({"check"});
  EXPECT_EQ(check->readLine(5s), R"({"error":"no output device","heard":false})");
  EXPECT_EQ(check->wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(, RecordPulse, platform::audio::testing::soundServers(),
                         platform::audio::testing::SoundServerName());

}  // namespace record_pulse_test
}  // namespace
}  // namespace orvik::meet
