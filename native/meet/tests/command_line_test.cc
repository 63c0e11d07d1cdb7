#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "meet/command_line.h"
#include "platform/base/error.h"
#include "platform/audio/testing/pulse_daemon.h"
#include "platform/audio/testing/sound_servers.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/vad/testing/energy_vad_model.h"

namespace orvik::meet {
namespace {
namespace command_line_test {

using platform::audio::testing::ProcessResult;
using platform::audio::testing::PulseDaemon;
using platform::audio::testing::silentMicrophone;
using platform::audio::testing::SoundServer;
using platform::audio::testing::runProcess;

const std::string kUsageLine = std::string(kUsage) + "\n";

using ::platform::testing::TempDir;

// A data folder with no models in it, inside this test program's own temporary folder: a
// program run as root may create what it asks for, so it is never a path outside the test's.
const std::string& dataHomeWithoutModels() {
  static const TempDir data("orvik-meet-cli");
  static const std::string path = (data.path() / "data").string();
  return path;
}

ProcessResult meet(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
  std::vector<std::string> argv{ORVIK_MEET_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  // Never reach a sound server the test did not start.
  if (!env.count("PULSE_SERVER")) env["PULSE_SERVER"] = "unix:/nonexistent/orvik/native";
  // Nor a model hub, nor models installed for the user.
  env["REGISTRY_URL"] = "http://127.0.0.1:9";
  env["XDG_DATA_HOME"] = dataHomeWithoutModels();
  return runProcess(argv, env);
}

std::string writeWav(const std::filesystem::path& path, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> data(static_cast<size_t>(frames * channels), 0.25f);
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return path.string();
}

TEST(CommandLine, AnswersUsageWithExitCode2) {
  const std::vector<std::vector<std::string>> cases{
      {},
      {"nonsense"},
      {"Record", "/tmp/x"},
      {"MICS"},
      {"record"},
      {"record", "a", "b", "c"},
      {"record-room"},
      {"vadstream"},
      {"vadstream", "a.wav", "extra"},
      {"mics", "extra"},
      {"check", "extra"},
      {"mic", "extra"},
      {"prepare", "extra"},
      {"vad"},
      {"diarize"},
      {"mics", "a", "b"},
  };
  for (const auto& args : cases) {
    auto r = meet(args);
    std::string shown = args.empty() ? "(none)" : args[0] + " +" + std::to_string(args.size() - 1);
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_EQ(r.err, kUsageLine) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
}

TEST(CommandLine, WithoutASoundServerRecordingAndCheckFailAsTheyShould) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {{"record", dir.path() / "r"},
       1,
       {R"({"warn":"me: couldn't start the mic: no input device"})", R"({"warn":"them: no output device"})",
        R"({"error":"nothing to record: the mic didn't start and the call's sound didn't start"})"}},
      {{"record-room", dir.path() / "r", "some-mic"},
       1,
       {R"({"warn":"me: couldn't start the mic: no input device"})",
        R"({"error":"nothing to record: the mic didn't start"})"}},
      {{"check"}, 0, {R"({"error":"no output device","heard":false})"}},
  };
  for (const auto& c : cases) {
    auto r = meet(c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.args[0];
    std::string expected;
    for (const auto& l : c.lines) expected += l + "\n";
    // A failed model load is reported from its own thread, at any point before the exit.
    std::string out;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind(R"({"warn":"no vad: )", 0) != 0) out += l + "\n";
    EXPECT_EQ(out, expected) << c.args[0];
  }
  // Both files are removed when nothing could be recorded.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "r" / "me.wav"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "r" / "them.wav"));

  auto r = meet({"record", "/proc/orvik/r"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(R"({"error":"can't write in \/proc\/orvik\/r: )"), std::string::npos) << r.out;
}

TEST(Samples, ReadsSixteenKilohertzMono) {
  TempDir dir;
  auto s = samples(writeWav(dir.path() / "ok.wav", 16000, 1, 1234));
  ASSERT_EQ(s.size(), 1234u);
  EXPECT_NEAR(s[0], 0.25f, 1e-4);
}

TEST(Samples, UnreadableFilesThrowTheReadersErrorNamingTheFile) {
  TempDir dir;
  std::ofstream(dir.path() / "junk.wav") << "not audio at all";
  struct Case {
    std::string path, description;
  };
  const std::vector<Case> cases{
      {"/nonexistent/orvik.wav", "The audio file \"/nonexistent/orvik.wav\" couldn't be opened: no such file"},
      {(dir.path() / "junk.wav").string(),
       "The audio file \"" + (dir.path() / "junk.wav").string() + "\" couldn't be opened: "},
  };
  for (const auto& c : cases) {
    try {
      samples(c.path);
      ADD_FAILURE() << c.path;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.description().substr(0, c.description.size()), c.description) << c.path;
    }
  }
}

TEST(Samples, ReadsLongFilesWhole) {
  TempDir dir;
  // Longer than one read block.
  auto s = samples(writeWav(dir.path() / "long.wav", 16000, 1, 200000));
  ASSERT_EQ(s.size(), 200000u);
  EXPECT_NEAR(s.back(), 0.25f, 1e-4);
}

TEST(Samples, OtherFormatsEndTheProcess) {
  TempDir dir;
  std::string stereo = writeWav(dir.path() / "stereo.wav", 16000, 2, 100);
  std::string cd = writeWav(dir.path() / "cd.wav", 44100, 1, 100);
  EXPECT_EXIT(samples(stereo), ::testing::ExitedWithCode(1), "^stereo.wav: not 16 kHz mono\n$");
  EXPECT_EXIT(samples(cd), ::testing::ExitedWithCode(1), "^cd.wav: not 16 kHz mono\n$");
}

class DeviceCommands : public ::testing::TestWithParam<SoundServer> {
 protected:
  void SetUp() override {
    if (auto why = PulseDaemon::missing(GetParam())) GTEST_SKIP() << *why;
    PulseDaemon::Options o;
    o.server = GetParam();
    o.modules = {"module-null-sink sink_name=speakers sink_properties=device.description=Speakers",
                 silentMicrophone(GetParam(), "mic_a", "Desk Mic"),
                 silentMicrophone(GetParam(), "mic_b", "Say \"hi\" / mic")};
    daemon_ = PulseDaemon::start(o);
  }
  ProcessResult run(const std::vector<std::string>& args) { return meet(args, daemon_->clientEnvironment()); }
  std::unique_ptr<PulseDaemon> daemon_;
};

TEST_P(DeviceCommands, MicsListsTheDaemonsMicrophones) {
  auto r = run({"mics"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, R"([{"id":"mic_a","label":"Desk Mic"},{"id":"mic_b","label":"Say \"hi\" \/ mic"}])"
                   "\n");
  EXPECT_EQ(r.err, "");
}

TEST_P(DeviceCommands, MicsWithoutMicrophonesIsAnEmptyList) {
  // Every module of the kind the microphones are made with (on PipeWire the speakers go too).
  std::string kind = silentMicrophone(GetParam(), "", "");
  daemon_->pactlOk({"unload-module", kind.substr(0, kind.find(' '))});
  auto r = run({"mics"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "[]\n");
  // A server that answers has nothing to be explained.
  EXPECT_EQ(r.err, "");
}

TEST(CommandLineNoServer, MicsAndMicAnswerWithoutASoundServer) {
  auto r = meet({"mics"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "[]\n");
  r = meet({"mic"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "{\"others\":false}\n");
}

// Without a sound server every command that needs one still answers as it does without
// devices, and the first line on standard error says what went wrong and what to do.
TEST(CommandLineNoServer, EachCommandSaysThatNoSoundServerAnswered) {
  // A model installed, so that nothing else has a reason to write on standard error.
  TempDir data("orvik-meet-cli");
  sonveil::testing::writeEnergyVadModel(data.path() / "Sonveil" / "Models" /
                                        sonveil::Repo(sonveil::Repo::vad).folderName() /
                                        std::string(sonveil::ModelNames::VAD::sileroVadFile));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string lastLine;
  };
  const std::string dir = (data.path() / "call").string();
  const std::vector<Case> cases{
      {{"mics"}, 0, "[]"},
      {{"check"}, 0, R"({"error":"no output device","heard":false})"},
      {{"record", dir}, 1, R"({"error":"nothing to record: the mic didn't start and the call's sound didn't start"})"},
      {{"record-room", dir}, 1, R"({"error":"nothing to record: the mic didn't start"})"},
  };
  for (const auto& server : {"unix:/nonexistent/orvik/native", ""}) {
    for (const auto& c : cases) {
      std::vector<std::string> argv;
      // Unset, the client looks in the runtime folder, where there is no server either.
      if (!*server) argv = {"env", "-u", "PULSE_SERVER"};
      argv.push_back(ORVIK_MEET_PROGRAM);
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      std::map<std::string, std::string> env{{"XDG_DATA_HOME", data.path().string()},
                                             {"XDG_RUNTIME_DIR", (data.path() / "run").string()}};
      if (*server) env["PULSE_SERVER"] = server;
      auto r = runProcess(argv, env);
      const std::string what = c.args[0] + (*server ? " at " + std::string(server) : " without PULSE_SERVER");
      EXPECT_EQ(r.exitCode, c.exitCode) << what;
      ASSERT_GE(r.out.size(), c.lastLine.size() + 1) << what;
      EXPECT_EQ(r.out.substr(r.out.size() - c.lastLine.size() - 1), c.lastLine + "\n") << what;
      const std::string first = r.err.substr(0, r.err.find('\n'));
      const std::string expected =
          std::string("orvik-meet: no sound server answered") + (*server ? std::string(" at ") + server : "") + " (";
      EXPECT_EQ(first.rfind(expected, 0), 0u) << what << ": " << r.err;
      EXPECT_NE(first.find("set PULSE_SERVER to the address of one that runs, such as unix:" +
                           (data.path() / "run").string() + "/pulse/native"),
                std::string::npos)
          << what << ": " << first;
      EXPECT_EQ(r.err.find("no sound server", first.size()), std::string::npos) << what << ": said twice";
    }
  }
}

TEST_P(DeviceCommands, MicTellsAnUnrelatedRecorderFromASibling) {
  auto others = [&] { return run({"mic"}).out; };
  EXPECT_EQ(others(), "{\"others\":false}\n");

  // A sibling: started by the same parent (this test) as orvik-meet.
  pid_t sibling = daemon_->spawn({"parecord", "--device=mic_a", "/dev/null"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(others(), "{\"others\":false}\n");
  platform::audio::testing::stopProcess(sibling);

  // Unrelated: the shell that started it exits, so it is nobody's child here.
  auto env = daemon_->clientEnvironment();
  auto launched = runProcess({"sh", "-c", "parecord --device=mic_b /dev/null >/dev/null 2>&1 & echo $!"}, env);
  pid_t stranger = static_cast<pid_t>(std::stol(launched.out));
  std::string answer;
  for (int i = 0; i < 50 && answer != "{\"others\":true}\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    answer = others();
  }
  EXPECT_EQ(answer, "{\"others\":true}\n");
  kill(stranger, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(, DeviceCommands, platform::audio::testing::soundServers(),
                         platform::audio::testing::SoundServerName());

}  // namespace command_line_test
}  // namespace
}  // namespace orvik::meet
