// Recording scenarios on the scripted audio system: each runs orvik-meet's record command in a
// child process, with the script on a thread beside it and "stop" sent through standard input.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "meet/command_line.h"
#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "meet/speech_engines.h"
#include "meet/tests/in_child.h"
#include "meet/tests/recorder_test_support.h"
#include "platform/audio/audio_system_fake.h"

namespace orvik::meet {
namespace {
namespace record_scenario_test {

using platform::audio::Change;
using platform::audio::DeviceId;
using platform::audio::FakeAudioSystem;
using platform::audio::FakeCycle;
using platform::audio::FakeDevice;
using platform::audio::Permission;
using platform::audio::StreamFormat;
using testing::TempDir;
using namespace std::chrono_literals;

FakeDevice device(const char* uid, const char* name, uint32_t inputs, uint32_t outputs) {
  FakeDevice d;
  d.uid = uid;
  d.name = name;
  d.inputStreams = inputs;
  d.outputStreams = outputs;
  d.format = {16000, 1, true};
  return d;
}

// Engines whose speech model is the scripted one, or a load that never ends (a download that
// hangs).
struct Engines : SpeechEngines {
  std::shared_ptr<testing::ScriptedModel> model = std::make_shared<testing::ScriptedModel>();
  bool hang = false;
  std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() override { throw platform::Error("unused", "x"); }
  std::shared_ptr<sonveil::VoiceActivityDetector> loadSpeechModel() override {
    while (hang) std::this_thread::sleep_for(1h);
    return model;
  }
  std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() override { throw platform::Error("unused", "x"); }
};

class Scenario : public ::testing::Test {
 protected:
  // Made in the child: the scripted system's threads would not survive the fork.
  std::shared_ptr<FakeAudioSystem> fake;
  std::shared_ptr<Engines> engines = std::make_shared<Engines>();
  TempDir dir;
  int input = -1;  // the child's standard input

  // Runs `args` in a child after `setup` scripted its devices; `script` runs beside the
  // recording and may send lines with say().
  testing::ChildResult run(std::vector<std::string> args, std::function<void()> setup, std::function<void()> script) {
    args.insert(args.begin(), "orvik-meet");
    return testing::inChild([&] {
      int in[2];
      if (pipe(in) != 0) return 99;
      dup2(in[0], 0);
      input = in[1];
      fake = std::make_shared<FakeAudioSystem>();
      if (setup) setup();
      setAudioSystem(fake);
      setSpeechEngines(engines);
      std::thread([script] {
        if (script) script();
      }).detach();
      return runMain(args);
    });
  }
  // The usual devices: a desk microphone and speakers, both the defaults; the microphone's id.
  DeviceId deskAndSpeakers() {
    DeviceId mic = fake->addDevice(device("desk", "Desk Mic", 1, 0));
    fake->setDefaultInput(mic);
    fake->setDefaultOutput(fake->addDevice(device("spk", "Speakers", 0, 2)));
    return mic;
  }
  void say(const std::string& line) { [[maybe_unused]] ssize_t n = ::write(input, line.data(), line.size()); }
  // Until `ready` and past start-up: the recording listens for device changes and for the
  // server, so a change the script makes from here on is one it follows (a busy machine may take
  // seconds). The server's return is the last thing it listens for.
  void waitUntil(const std::function<bool()>& ready) {
    for (int i = 0; i < 1000 && !(ready() && fake->listeners(Change::serverRestarted) > 0); ++i)
      std::this_thread::sleep_for(10ms);
  }
  static std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> v;
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) v.push_back(out.substr(start, nl - start));
    return v;
  }
  static std::vector<std::string> without(std::vector<std::string> v, const std::string& needle) {
    std::erase_if(v, [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    return v;
  }
};

TEST_F(Scenario, NothingToRecord) {
  struct Case {
    std::string name;
    bool room;
    Permission permission;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"mic fails four times, tap fails", false, Permission::authorized,
       {R"({"warn":"me: couldn't start the mic: no input stream"})", R"({"warn":"them: no output device"})",
        R"({"error":"nothing to record: the mic didn't start and the call's sound didn't start"})"}},
      {"room, mic not allowed", true, Permission::denied,
       {R"({"error":"nothing to record: the mic isn't allowed"})"}},
      {"mic not allowed, tap fails", false, Permission::restricted,
       {R"({"warn":"them: no output device"})",
        R"({"error":"nothing to record: the mic isn't allowed and the call's sound didn't start"})"}},
  };
  for (const auto& c : cases) {
    auto out = dir.path() / c.name;
    auto started = std::chrono::steady_clock::now();
    // A default input without streams fails every attempt; there is no output device.
    auto setup = [&] {
      fake->setDefaultInput(fake->addDevice(device("broken", "Broken", 0, 0)));
      fake->setPermission(c.permission);
    };
    auto r = run({c.room ? "record-room" : "record", out.string()}, setup, nullptr);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(lines(r.out), c.lines) << c.name;
    EXPECT_FALSE(std::filesystem::exists(out / "me.wav")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(out / "them.wav")) << c.name;
    // Three 500 ms pauses between the four attempts, only when the microphone was tried.
    if (c.permission == Permission::authorized) {
      EXPECT_GE(took, 1500ms) << c.name;
    }
  }
}

TEST_F(Scenario, AMicrophoneThatStartsOnTheThirdAttemptIsNoFailure) {
  DeviceId mic = 0;
  auto setup = [&] {
    mic = fake->addDevice(device("desk", "Desk Mic", 1, 0));
    fake->setDefaultInput(mic);
    fake->failNextOpen(-7);    // the first attempt
    fake->failNextStart(-50);  // the second
  };
  auto started = std::chrono::steady_clock::now();
  auto r = run({"record-room", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0; });
    say("stop\n");
  });
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1000ms);
  EXPECT_EQ(r.exitCode, 0);
  auto l = without(lines(r.out), "\"level\"");
  ASSERT_EQ(l.size(), 4u) << r.out;
  EXPECT_EQ(l[0], R"({"input":{"name":"Desk Mic","picked":false}})");
  EXPECT_EQ(l[1], R"({"mic":true,"ready":true,"them":false})");
  EXPECT_EQ(l[3].rfind(R"({"stopped":)", 0), 0u) << l[3];
}

TEST_F(Scenario, RecordsPausesAndSummarisesBothSides) {
  DeviceId mic = 0;
  engines->model->script[0] = {testing::startAt(0), false};
  StreamFormat f{16000, 1, true};
  auto setup = [&] { mic = deskAndSpeakers(); };
  auto r = run({"record", dir.path().string(), "desk"}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    fake->deliver(mic, FakeCycle::sine(f, 16000, 440, 0.5f, 0.0));
    fake->deliverTap(FakeCycle::sine(f, 16000, 440, 0.25f, 0.0));
    // One second missing on the call's side: filled with silence.
    fake->deliverTap(FakeCycle::sine(f, 16000, 440, 0.25f, 32000.0));
    std::this_thread::sleep_for(1200ms);  // one level tick
    say("pause\n");
    std::this_thread::sleep_for(100ms);
    fake->deliver(mic, FakeCycle::sine(f, 16000, 440, 0.5f, 16000.0));  // dropped while paused
    say("resume\n");
    std::this_thread::sleep_for(100ms);
    fake->deliver(mic, FakeCycle::sine(f, 8000, 440, 0.5f, 40000.0));
    std::this_thread::sleep_for(100ms);
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto l = lines(r.out);
  ASSERT_GE(l.size(), 5u) << r.out;
  EXPECT_EQ(l[0], R"({"input":{"name":"Desk Mic","picked":true}})");
  EXPECT_EQ(l[1], R"({"mic":true,"ready":true,"them":true})");
  EXPECT_EQ(l[2], R"({"output":{"name":"Speakers","speakers":true,"transport":"builtin"}})");
  EXPECT_NE(r.out.find(R"({"level":{"me":0.5,"others":false,"secs":3.0,"them":0.25}})"), std::string::npos) << r.out;
  // The pause closes the piece under way at the end of the track; the stop closes the next.
  EXPECT_NE(r.out.find(R"({"piece":{"end":1.0,"side":"me","start":0.0}})"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"({"piece":{"end":3.0,"side":"them","start":0.0}})"), std::string::npos) << r.out;
  EXPECT_EQ(l.back(), R"({"stopped":{"gaps":{"me":0.0,"them":1.0},"secs":3.0}})");

  SF_INFO info{};
  SNDFILE* me = sf_open((dir.path() / "me.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(me);
  sf_close(me);
  EXPECT_EQ(info.frames, 24000);  // 1 s, the paused second left out, then 0.5 s
}

TEST_F(Scenario, MicrophoneChangesAndRestartSeries) {
  DeviceId desk = 0, builtIn = 0, broken = 0;
  auto setup = [&] {
    desk = fake->addDevice(device("desk", "Desk Mic", 1, 0));
    builtIn = fake->addDevice(device("builtin", "Built-in Mic", 1, 0));
    broken = fake->addDevice(device("broken", "Broken", 0, 0));
    fake->setDefaultInput(builtIn);
  };
  auto r = run({"record-room", dir.path().string(), "desk"}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(desk) > 0; });
    fake->removeDevice(desk);  // the microphone asked for goes: the default takes over
    std::this_thread::sleep_for(700ms);
    fake->setSampleRate(builtIn, 44100);  // a rate change restarts on the same device
    std::this_thread::sleep_for(700ms);
    // A new default without streams: seven tries, 0.4 s apart, then a warning. The default
    // change and the device leaving, noticed together, are one change: one series.
    fake->setDefaultInput(broken);
    fake->removeDevice(builtIn);
    std::this_thread::sleep_for(3500ms);
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0);
  auto l = without(lines(r.out), "\"level\"");
  ASSERT_FALSE(l.empty());
  const std::string stopped = l.back();
  l.pop_back();
  EXPECT_EQ(l, (std::vector<std::string>{
                   R"({"input":{"name":"Desk Mic","picked":true}})",
                   R"({"mic":true,"ready":true,"them":false})",
                   R"({"output":{"name":"","speakers":true,"transport":"unknown"}})",
                   R"({"warn":"me: the mic picked isn't here: the Mac's default"})",
                   R"({"input":{"name":"Built-in Mic","picked":false}})",
                   R"({"input":{"name":"Built-in Mic","picked":false}})",
                   R"({"warn":"me: the mic changed and wouldn't restart: no input stream"})",
               }));
  // None of the microphones delivered a thing: the whole recording is the side's gap.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(stopped, m, std::regex(R"(\{"stopped":\{"gaps":\{"me":([0-9.]+),"them":0\.0\},"secs":([0-9.]+)\}\})")))
      << stopped;
  EXPECT_EQ(m[1].str(), m[2].str()) << stopped;
  EXPECT_GT(std::stod(m[2].str()), 4.0) << stopped;
}

// The microphone's device goes with no other there: the restarts fail and the series gives up.
// The device comes back under its old number (a system that numbers devices afresh may give it
// that) as the default: the microphone, which runs on nothing since, starts on it again.
TEST_F(Scenario, AMicrophoneBackUnderItsNumberAfterFailedRestartsStartsAgain) {
  DeviceId desk = 0;
  auto r = run({"record-room", dir.path().string(), "desk"}, [&] { desk = deskAndSpeakers(); }, [&] {
    waitUntil([&] { return fake->runningInputs(desk) > 0; });
    fake->setDefaultInput(std::nullopt);
    fake->removeDevice(desk);
    std::this_thread::sleep_for(4000ms);  // seven tries 0.4 s apart
    fake->addDevice(device("desk", "Desk Mic", 1, 0), desk);
    fake->setDefaultInput(desk);
    bool running = false;
    for (int i = 0; i < 500 && !running; ++i) {
      std::this_thread::sleep_for(10ms);
      running = fake->runningInputs(desk) > 0;
    }
    emit(Object{{"back", running}});
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto l = without(lines(r.out), "\"level\"");
  ASSERT_FALSE(l.empty()) << r.out;
  l.pop_back();
  EXPECT_EQ(l, (std::vector<std::string>{
                   R"({"input":{"name":"Desk Mic","picked":true}})",
                   R"({"mic":true,"ready":true,"them":false})",
                   R"({"output":{"name":"Speakers","speakers":true,"transport":"builtin"}})",
                   R"({"warn":"me: the mic changed and wouldn't restart: no input device"})",
                   R"({"input":{"name":"Desk Mic","picked":true}})",
                   R"({"back":true})",
               }));
}

// The sound server goes and comes back, and the default output's notice comes before the tap's
// rebuild is due: the tap is built once (each build loses what the call plays meanwhile). A
// second notice that the server is back, with no loss between, writes no second line.
TEST_F(Scenario, AServerBackRebuildsTheTapOnceAndSaysSoOnce) {
  DeviceId mic = 0;
  auto r = run({"record", dir.path().string()}, [&] { mic = deskAndSpeakers(); }, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    const int before = fake->tapsStarted();
    fake->loseServer();
    fake->restoreServer();
    fake->setDefaultOutput(fake->defaultOutput());
    fake->restoreServer();
    // Until the tap runs again, then past every rebuild still due, which must find it running.
    for (int i = 0; i < 1000 && fake->runningTaps() == 0; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(1000ms);
    emit(Object{{"taps", fake->tapsStarted() - before}, {"running", fake->runningTaps()}});
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto l = lines(r.out);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.find("went away") != std::string::npos; }), 1) << r.out;
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.find("the sound server is back") != std::string::npos; }), 1) << r.out;
  EXPECT_NE(r.out.find(R"({"running":1,"taps":1})"), std::string::npos) << r.out;
}

// The default output moves on a server too busy to start a capture at once: the switch fails
// twice (the open, then the start) and works when tried again. The capture of the old output
// goes on throughout, and past the time the output has settled while the new capture has not
// delivered yet (the call may still play there); it goes once the new one delivers.
TEST_F(Scenario, AnOutputSwitchKeepsTheOldCaptureUntilTheNewOneDelivers) {
  DeviceId mic = 0, speakers = 0, headset = 0;
  StreamFormat f{16000, 1, true};
  auto setup = [&] {
    mic = deskAndSpeakers();
    speakers = fake->defaultOutput().value_or(0);
    headset = fake->addDevice(device("hs", "Headset", 0, 2));
  };
  auto r = run({"record", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    auto call = [&](DeviceId host) { return fake->deliverTap(host, FakeCycle::sine(f, 160, 440, 0.25f, std::nullopt)); };
    fake->failNextOpen(-1);
    fake->failNextStart(-1);
    fake->setDefaultOutput(headset);
    // Until the switch worked (both captures run), with the old one there at every look.
    bool oldAlways = true;
    for (int i = 0; i < 1000 && fake->runningTaps() < 2; ++i) {
      oldAlways = oldAlways && call(speakers) > 0;
      std::this_thread::sleep_for(10ms);
    }
    const bool switched = fake->runningTaps() == 2;
    // Past the output's settling time: the new capture has delivered nothing yet.
    std::this_thread::sleep_for(1000ms);
    const bool oldWaited = call(speakers) > 0;
    const bool handedOver = call(headset) > 0;
    bool oldGone = false;
    for (int i = 0; i < 1000 && !oldGone; ++i) {
      std::this_thread::sleep_for(10ms);
      oldGone = call(speakers) == 0;
    }
    emit(Object{{"switch", Object{{"old always", oldAlways}, {"switched", switched}, {"old waited", oldWaited},
                                  {"handed over", handedOver}, {"old gone", oldGone}}}});
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(R"({"switch":{"handed over":true,"old always":true,"old gone":true,"old waited":true,"switched":true}})"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("couldn't rebuild the tap"), std::string::npos) << r.out;
  auto l = lines(r.out);
  auto lastOutput = std::find_if(l.rbegin(), l.rend(), [](const std::string& x) { return x.rfind(R"({"output":)", 0) == 0; });
  ASSERT_NE(lastOutput, l.rend()) << r.out;
  EXPECT_EQ(*lastOutput, R"({"output":{"name":"Headset","speakers":true,"transport":"builtin"}})");
}

TEST_F(Scenario, OutputChangeInARoomOnlyReportsTheNewOutput) {
  DeviceId mic = 0, headset = 0;
  auto setup = [&] {
    mic = fake->addDevice(device("desk", "Desk Mic", 1, 0));
    fake->setDefaultInput(mic);
    fake->addDevice(device("spk", "Speakers", 0, 2));
    headset = fake->addDevice(device("hs", "Headset", 0, 2));
  };
  auto r = run({"record-room", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0; });
    fake->setDefaultOutput(headset);
    std::this_thread::sleep_for(900ms);
    // No tap was ever built for the room.
    if (fake->runningTaps() == 0) say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0);
  auto l = without(lines(r.out), "\"level\"");
  ASSERT_EQ(l.size(), 5u) << r.out;
  EXPECT_EQ(l[3], R"({"output":{"name":"Headset","speakers":true,"transport":"builtin"}})");
}

// The default devices change while the recording starts, after both captures chose theirs and
// before it listens for changes (the system is held up answering it then): the captures still
// move to the new defaults, and the output reported last is the new one.
TEST_F(Scenario, ADeviceChangeDuringStartUpIsFollowed) {
  DeviceId desk = 0, builtIn = 0, headset = 0;
  StreamFormat f{16000, 1, true};
  auto setup = [&] {
    desk = deskAndSpeakers();
    builtIn = fake->addDevice(device("builtin", "Built-in Mic", 1, 0));
    headset = fake->addDevice(device("hs", "Headset", 0, 2));
  };
  auto r = run({"record", dir.path().string()}, setup, [&] {
    while (!(fake->runningInputs(desk) > 0 && fake->runningTaps() > 0)) std::this_thread::yield();
    fake->hangQueries(true);
    if (fake->listeners(Change::defaultOutput) == 0) emit(Object{{"before listening", true}});
    fake->setDefaultInput(builtIn);
    fake->setDefaultOutput(headset);
    fake->hangQueries(false);
    bool micMoved = false, tapMoved = false;
    for (int i = 0; i < 1000 && !(micMoved && tapMoved); ++i) {
      std::this_thread::sleep_for(10ms);
      micMoved = fake->runningInputs(builtIn) > 0;
      tapMoved = fake->deliverTap(headset, FakeCycle::sine(f, 160, 440, 0.25f, std::nullopt)) > 0;
    }
    emit(Object{{"moved", Object{{"mic", micMoved}, {"tap", tapMoved}}}});
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(R"({"moved":{"mic":true,"tap":true}})"), std::string::npos) << r.out;
  auto l = lines(r.out);
  auto lastOutput = std::find_if(l.rbegin(), l.rend(), [](const std::string& x) { return x.rfind(R"({"output":)", 0) == 0; });
  ASSERT_NE(lastOutput, l.rend()) << r.out;
  EXPECT_EQ(*lastOutput, R"({"output":{"name":"Headset","speakers":true,"transport":"builtin"}})");
}

TEST_F(Scenario, StopNeverWaitsForAModelStillDownloading) {
  DeviceId mic = 0;
  engines->hang = true;
  StreamFormat f{16000, 1, true};
  auto started = std::chrono::steady_clock::now();
  auto setup = [&] {
    mic = fake->addDevice(device("desk", "Desk Mic", 1, 0));
    fake->setDefaultInput(mic);
  };
  auto r = run({"record-room", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0; });
    fake->deliver(mic, FakeCycle::sine(f, 16000, 440, 0.5f, 0.0));
    std::this_thread::sleep_for(100ms);
    say("stop\n");
  });
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(r.exitCode, 0);
  auto l = lines(r.out);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), R"({"stopped":{"gaps":{"me":0.0,"them":0.0},"secs":1.0}})");
  // An abandoned load is no failure to warn about.
  EXPECT_EQ(r.out.find("no vad"), std::string::npos);
  SF_INFO info{};
  SNDFILE* me = sf_open((dir.path() / "me.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(me);
  sf_close(me);
  EXPECT_EQ(info.frames, 16000);
}

// The audio system stops answering (a sound server frozen in its tracks) while the control
// queue is asking it something: the level line goes on and a stop ends the recording at once,
// before the system answers again.
TEST_F(Scenario, AStopNeverWaitsForAnAudioSystemThatDoesNotAnswer) {
  DeviceId mic = 0, headset = 0;
  auto setup = [&] {
    mic = fake->addDevice(device("desk", "Desk Mic", 1, 0));
    fake->setDefaultInput(mic);
    fake->setDefaultOutput(fake->addDevice(device("spk", "Speakers", 0, 2)));
    headset = fake->addDevice(device("hs", "Headset", 0, 2));
  };
  auto r = run({"record", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    fake->hangQueries(true);
    fake->setDefaultOutput(headset);  // the control queue now waits on the system
    emit(Object{{"hung", true}});
    std::this_thread::sleep_for(2500ms);
    say("stop\n");
    std::this_thread::sleep_for(3s);
    emit(Object{{"answering", true}});
    fake->hangQueries(false);
  });
  EXPECT_EQ(r.exitCode, 0);
  auto l = lines(r.out);
  auto hung = std::find(l.begin(), l.end(), R"({"hung":true})");
  ASSERT_NE(hung, l.end()) << r.out;
  EXPECT_GE(std::count_if(hung, l.end(), [](const std::string& x) { return x.rfind(R"({"level":)", 0) == 0; }), 2)
      << r.out;
  EXPECT_EQ(l.back().rfind(R"({"stopped":)", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("answering"), std::string::npos) << r.out;
}

// Both sides stall for 35 s and what the server held back is lost: the time is in both files
// as counted silence, so they keep one clock.
TEST_F(Scenario, AStallOfHalfAMinuteOnBothSidesKeepsOneClockAndIsCounted) {
  DeviceId mic = 0;
  StreamFormat f{16000, 1, true};
  auto setup = [&] { mic = deskAndSpeakers(); };
  auto r = run({"record", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    // Captured before the stall, as the system says; then a second captured now.
    auto now = std::chrono::steady_clock::now();
    auto before = FakeCycle::sine(f, 16000, 440, 0.5f, 0.0);
    before.hostTime = now - 36s;
    auto after = FakeCycle::sine(f, 16000, 440, 0.5f, 36.0 * 16000);
    after.hostTime = now;
    for (const auto& c : {before, after}) {
      fake->deliver(mic, c);
      fake->deliverTap(c);
    }
    std::this_thread::sleep_for(100ms);
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto l = lines(r.out);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), R"({"stopped":{"gaps":{"me":35.0,"them":35.0},"secs":37.0}})");
  for (const char* side : {"me.wav", "them.wav"}) {
    SF_INFO info{};
    SNDFILE* file = sf_open((dir.path() / side).c_str(), SFM_READ, &info);
    ASSERT_TRUE(file) << side;
    sf_close(file);
    EXPECT_EQ(info.frames, 37 * 16000) << side;
  }
}

// The microphone never delivers before the stop (a source slow to start, a loaded machine):
// its file still covers the recording, as silence counted as its gap, beside the call's.
TEST_F(Scenario, ASideThatNeverDeliveredIsFilledToTheStopAndCounted) {
  DeviceId mic = 0;
  StreamFormat f{16000, 1, true};
  auto setup = [&] { mic = deskAndSpeakers(); };
  auto r = run({"record", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    std::this_thread::sleep_for(1s);
    // The call's last second, captured up to now.
    auto cycle = FakeCycle::sine(f, 16000, 440, 0.5f, 0.0);
    cycle.hostTime = std::chrono::steady_clock::now() - 1s;
    fake->deliverTap(cycle);
    say("stop\n");
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto l = lines(r.out);
  ASSERT_FALSE(l.empty());
  sf_count_t frames[2] = {};
  for (int i = 0; i < 2; ++i) {
    SF_INFO info{};
    SNDFILE* file = sf_open((dir.path() / (i == 0 ? "me.wav" : "them.wav")).c_str(), SFM_READ, &info);
    ASSERT_TRUE(file);
    sf_close(file);
    frames[i] = info.frames;
  }
  EXPECT_GT(frames[0], 16000) << r.out;
  // Both end at the stop; the call's side may miss what was still on its way.
  EXPECT_NEAR(static_cast<double>(frames[0]), static_cast<double>(frames[1]), 0.25 * 16000) << r.out;
  // All of the microphone's file is its gap.
  const std::string& stopped = l.back();
  auto at = stopped.find(R"("me":)");
  ASSERT_NE(at, std::string::npos) << stopped;
  EXPECT_NEAR(std::stod(stopped.substr(at + 5)), frames[0] / 16000.0, 0.006) << stopped;
  EXPECT_NE(stopped.find(R"("them":0.0)"), std::string::npos) << stopped;
}

// The stop comes while the microphone's last tenth of a second is still on its way (a reader
// held up on a busy machine): it is waited for, so the file holds the sound up to the stop and
// both sides end together, with nothing counted as a gap.
TEST_F(Scenario, SoundCapturedBeforeTheStopButStillOnItsWayIsInTheFile) {
  DeviceId mic = 0;
  StreamFormat f{16000, 1, true};
  auto setup = [&] { mic = deskAndSpeakers(); };
  auto r = run({"record", dir.path().string()}, setup, [&] {
    waitUntil([&] { return fake->runningInputs(mic) > 0 && fake->runningTaps() > 0; });
    auto now = std::chrono::steady_clock::now();
    auto call = FakeCycle::sine(f, 16000, 440, 0.5f, 0.0);
    call.hostTime = now - 1s;
    fake->deliverTap(call);
    auto early = FakeCycle::sine(f, 13600, 440, 0.5f, 0.0);
    early.hostTime = now - 1s;
    fake->deliver(mic, early);
    say("stop\n");
    std::this_thread::sleep_for(50ms);
    auto late = FakeCycle::sine(f, 2400, 440, 0.5f, 13600.0);
    late.hostTime = now - 150ms;
    fake->deliver(mic, late);
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto l = lines(r.out);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), R"({"stopped":{"gaps":{"me":0.0,"them":0.0},"secs":1.0}})");
  for (const char* side : {"me.wav", "them.wav"}) {
    SF_INFO info{};
    SNDFILE* file = sf_open((dir.path() / side).c_str(), SFM_READ, &info);
    ASSERT_TRUE(file) << side;
    sf_close(file);
    EXPECT_EQ(info.frames, 16000) << side;
  }
}

}  // namespace record_scenario_test
}  // namespace
}  // namespace orvik::meet
