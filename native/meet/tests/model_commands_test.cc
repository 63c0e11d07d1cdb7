// vad, vadstream, diarize and prepare as the desktop application runs them: the real program
// with the package's engines, against a model cache the test writes (small compiled models
// that honour the real models' contracts) or a model hub on loopback.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "meet/tests/live_process.h"
#include "platform/testing/program_runner.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/offline/testing/synthetic_models.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/vad/testing/energy_vad_model.h"

namespace orvik::meet {
namespace {
namespace model_commands_test {

namespace fs = std::filesystem;
using sonveil::Repo;
using sonveil::testing::FakeHub;
using ::platform::testing::TempDir;

void writeWav(const fs::path& path, const std::vector<float>& samples) {
  auto bytes = sonveil::AudioWAV::data(samples, 16000, false);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Silence, then `toneSeconds` of a 300 Hz tone, then silence.
std::vector<float> speechIn(double before, double toneSeconds, double after) {
  std::vector<float> s(static_cast<size_t>((before + toneSeconds + after) * 16000), 0.0f);
  size_t from = static_cast<size_t>(before * 16000);
  for (size_t i = 0; i < static_cast<size_t>(toneSeconds * 16000); ++i)
    s[from + i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 300 * static_cast<double>(i) / 16000));
  return s;
}

// The last line of a text that ends with a line end.
std::string lastLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return "";
  size_t from = text.rfind('\n', text.size() - 2);
  return text.substr(from == std::string::npos ? 0 : from + 1, text.size() - 1 - (from == std::string::npos ? 0 : from + 1));
}

// Lock files anywhere under `dir`.
std::vector<std::string> lockFiles(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".lock") found.push_back(it->path().string());
  }
  return found;
}

class ModelCommands : public ::testing::Test {
 protected:
  TempDir home;
  fs::path models = home.path() / "data" / "Sonveil" / "Models";
  // A registry nobody answers on: commands that find their models in the cache never ask it.
  std::string registry = "http://127.0.0.1:9";

  void cacheVadModel() {
    sonveil::testing::writeEnergyVadModel(models / Repo(Repo::vad).folderName() /
                                          std::string(sonveil::ModelNames::VAD::sileroVadFile));
  }
  // As a finished download leaves them: with the marker of the pinned revision.
  void cacheDiarizerModels() {
    fs::path folder = sonveil::testing::writeOfflineDiarizerRepository(models, 160000);
    std::ofstream(folder / sonveil::ModelCache::kRevisionMarker) << Repo(Repo::diarizer).revision() << "\n";
  }

  // The line that explains a failed fetch on standard error: the model, the hub's host and what
  // to change.
  void expectFetchExplained(const std::string& err, const std::string& model, Repo repo, const std::string& host) {
    EXPECT_NE(err.find("orvik-meet: could not fetch the " + model + " model " + repo.folderName() + " (" +
                       repo.remotePath() + ") from " + host + " (REGISTRY_URL): "),
              std::string::npos)
        << err;
    // The voice-activity model is the one the setup script installs without a hub.
    const std::string remedy = repo == Repo::vad ? ". Install it with 'bash scripts/setup.sh' from the source tree (no "
                                                   "model hub needed), or set REGISTRY_URL"
                                                 : ". Set REGISTRY_URL";
    EXPECT_NE(err.find(remedy + " to a model hub that can be reached (https_proxy for a proxy), or put the "
                                "model's files in " +
                       (models / repo.folderName()).string() + " (the models folder follows XDG_DATA_HOME).\n"),
              std::string::npos)
        << err;
  }

  platform::testing::RunResult meet(const std::vector<std::string>& args) {
    fs::create_directories(home.path() / "scratch");
    std::map<std::string, std::optional<std::string>> env{
        {"HOME", home.path().string()},
        {"XDG_DATA_HOME", (home.path() / "data").string()},
        {"XDG_CACHE_HOME", (home.path() / "cache").string()},
        {"TMPDIR", std::nullopt},
        {"REGISTRY_URL", registry},
        {"MODEL_REGISTRY_URL", std::nullopt},
        {"https_proxy", std::nullopt},
        {"http_proxy", std::nullopt},
        {"HF_TOKEN", std::nullopt},
        {"HUGGING_FACE_HUB_TOKEN", std::nullopt},
        {"HUGGINGFACEHUB_API_TOKEN", std::nullopt},
        {"PULSE_SERVER", "unix:/nonexistent/orvik/native"},
    };
    return platform::testing::runProgram(ORVIK_MEET_PROGRAM, args, env, (home.path() / "scratch").string());
  }
};

TEST_F(ModelCommands, VadListsTheSpeechOfAFile) {
  cacheVadModel();
  writeWav(home.path() / "talk.wav", speechIn(1.0, 2.0, 1.5));
  writeWav(home.path() / "quiet.wav", std::vector<float>(32000, 0.0f));

  auto r = meet({"vad", (home.path() / "talk.wav").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto segments = nlohmann::json::parse(r.out);
  ASSERT_EQ(segments.size(), 1u) << r.out;
  EXPECT_NEAR(segments[0]["start"].get<double>(), 1.0, 0.45);
  EXPECT_NEAR(segments[0]["end"].get<double>(), 3.0, 0.45);
  EXPECT_EQ(r.out.back(), ']');  // no line end after the array
  EXPECT_TRUE(std::regex_match(r.err, std::regex("vad in [0-9]+\\.[0-9]s, 1 segments\n"))) << r.err;

  r = meet({"vad", (home.path() / "quiet.wav").string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "[]");
  EXPECT_TRUE(std::regex_match(r.err, std::regex("vad in [0-9]+\\.[0-9]s, 0 segments\n"))) << r.err;
}

TEST_F(ModelCommands, VadUsesTheRecordersSegmentationSettings) {
  cacheVadModel();
  // Whole 4096-sample chunks: 4 silent, 12 of tone, 8 silent, 1 of tone, 7 silent.
  std::vector<float> audio;
  const std::vector<std::pair<size_t, bool>> runs{{4, false}, {12, true}, {8, false}, {1, true}, {7, false}};
  for (auto [count, tone] : runs) {
    for (size_t i = 0; i < count * 4096; ++i) {
      double wave = tone ? 0.4 * std::sin(2 * M_PI * 300 * static_cast<double>(i) / 16000) : 0.0;
      audio.push_back(static_cast<float>(wave));
    }
  }
  writeWav(home.path() / "talk.wav", audio);

  auto r = meet({"vad", (home.path() / "talk.wav").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Speech 16384-65536 padded by 0.15 s (2400 samples); the one-chunk blip (0.256 s) is shorter
  // than the 0.3 s minimum speech.
  EXPECT_EQ(r.out, R"([{"end":4.246,"start":0.874}])");
}

TEST_F(ModelCommands, VadStreamWritesThePiecesOfARecording) {
  cacheVadModel();
  writeWav(home.path() / "talk.wav", speechIn(1.0, 3.0, 2.0));
  auto r = meet({"vadstream", (home.path() / "talk.wav").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> pieces;
  while (std::getline(lines, line)) pieces.push_back(nlohmann::json::parse(line)["piece"]);
  ASSERT_EQ(pieces.size(), 1u) << r.out;
  EXPECT_EQ(pieces[0]["side"], "me");
  EXPECT_NEAR(pieces[0]["start"].get<double>(), 1.0, 0.45);
  EXPECT_NEAR(pieces[0]["end"].get<double>(), 4.0, 0.6);
}

TEST_F(ModelCommands, WithoutModelsTheCommandsFailAsTheyShould) {
  writeWav(home.path() / "talk.wav", speechIn(0.5, 1.0, 0.5));
  const std::string wav = (home.path() / "talk.wav").string();

  auto r = meet({"vad", wav});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  // The package's own warnings come first on standard error; the failure line ends it.
  EXPECT_EQ(lastLine(r.err).rfind("vad failed: Could not connect to the server.", 0), 0u) << r.err;
  expectFetchExplained(r.err, "voice activity", Repo::vad, "127.0.0.1:9");

  r = meet({"diarize", wav});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lastLine(r.err).rfind("diarize failed: ", 0), 0u) << r.err;
  expectFetchExplained(r.err, "speaker diarization", Repo::diarizer, "127.0.0.1:9");

  r = meet({"prepare"});
  EXPECT_EQ(r.exitCode, 1);
  // The event keeps the error's own text.
  EXPECT_EQ(r.out, "{\"error\":\"Could not connect to the server.\"}\n");
  expectFetchExplained(r.err, "voice activity", Repo::vad, "127.0.0.1:9");
  // What to do comes first; the package's warnings follow it.
  EXPECT_EQ(r.err.rfind("orvik-meet: could not fetch the voice activity model ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("[Sonveil.DownloadUtils] Load failed with transient network error"), std::string::npos) << r.err;

  // The runner without a model writes nothing and the command still ends normally.
  r = meet({"vadstream", wav});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  expectFetchExplained(r.err, "voice activity", Repo::vad, "127.0.0.1:9");

  // Nothing could be fetched, so nothing was locked either.
  EXPECT_EQ(lockFiles(home.path()), std::vector<std::string>{});
}

TEST_F(ModelCommands, DiarizeReportsTheSpeakerTurnsOfAFile) {
  cacheDiarizerModels();
  std::vector<float> audio = sonveil::testing::syntheticVoice(0, 10.0);
  auto second = sonveil::testing::syntheticVoice(1, 10.0);
  audio.insert(audio.end(), second.begin(), second.end());
  writeWav(home.path() / "meeting.wav", audio);

  auto r = meet({"diarize", (home.path() / "meeting.wav").string(), "ignored"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto segments = nlohmann::json::parse(r.out);
  // How many speakers the synthetic models tell apart with the default settings is the
  // diarizer's business; the command reports the turns it gets, covering the recording.
  ASSERT_GE(segments.size(), 1u) << r.out;
  for (const auto& s : segments) EXPECT_FALSE(s["speaker"].get<std::string>().empty());
  EXPECT_NEAR(segments.front()["start"].get<double>(), 0.0, 0.6);
  EXPECT_NEAR(segments.back()["end"].get<double>(), 20.0, 0.6);
  // The timing line comes last, after the diagnostic lines of the model runs.
  std::smatch m;
  EXPECT_TRUE(std::regex_search(r.err, m, std::regex("diarize in [0-9]+\\.[0-9]s, ([0-9]+) segments\n$"))) << r.err;
  if (!m.empty()) {
    EXPECT_EQ(std::stoul(m[1]), segments.size());
  }

  r = meet({"diarize", (home.path() / "missing.wav").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lastLine(r.err).rfind("diarize failed: ", 0), 0u) << r.err;
}

// The application stops a diarization with SIGTERM or SIGINT: it ends by that signal and its
// temporary sample file is gone with it.
TEST_F(ModelCommands, StoppedDiarizationLeavesNothingInTheTemporaryFolder) {
  cacheDiarizerModels();
  std::vector<float> audio;
  for (int turn = 0; turn < 8; ++turn) {
    auto voice = sonveil::testing::syntheticVoice(turn % 2, 15.0);
    audio.insert(audio.end(), voice.begin(), voice.end());
  }
  const fs::path wav = home.path() / "long.wav";
  writeWav(wav, audio);
  // 40 KB that declare 1 Hz would resample to gigabytes: refused, naming the file.
  auto oneHertz = sonveil::AudioWAV::data(std::vector<float>(20000, 0.1f), 1, false);
  std::ofstream(home.path() / "one-hertz.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(oneHertz.data()), static_cast<std::streamsize>(oneHertz.size()));

  TempDir tmp;
  const std::map<std::string, std::string> env{{"HOME", home.path().string()},
                                               {"XDG_DATA_HOME", (home.path() / "data").string()},
                                               {"TMPDIR", tmp.path().string()},
                                               {"REGISTRY_URL", registry}};
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    testing::LiveProcess p({ORVIK_MEET_PROGRAM, "diarize", wav.string()}, env);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool sampleFile = false;
    while (!sampleFile && std::chrono::steady_clock::now() < deadline) {
      sampleFile = !fs::is_empty(tmp.path());
      if (!sampleFile) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(sampleFile) << p.errors();
    p.signal(sig);
    EXPECT_EQ(p.wait(std::chrono::seconds(60)), -1);
    EXPECT_EQ(p.signalled(), sig) << p.errors();
    EXPECT_TRUE(fs::is_empty(tmp.path())) << fs::directory_iterator(tmp.path())->path();
  }

  testing::LiveProcess p({ORVIK_MEET_PROGRAM, "diarize", (home.path() / "one-hertz.wav").string()}, env);
  EXPECT_EQ(p.wait(std::chrono::seconds(60)), 1);
  const std::string err = p.errors();
  EXPECT_NE(err.find("diarize failed: "), std::string::npos) << err;
  EXPECT_NE(err.find("one-hertz.wav"), std::string::npos) << err;
  EXPECT_NE(err.find("a sample rate of 1 Hz"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// Every file of a folder written by the model writers, at the root of the repository.
void publish(FakeHub& hub, const Repo& repo, const fs::path& folder) {
  sonveil::testing::publishModelFolder(hub, repo.remotePath(), folder, "", repo.revision());
}

TEST_F(ModelCommands, PrepareFetchesBothModelSetsFromTheHub) {
  FakeHub hub;
  registry = hub.baseURL();
  TempDir built;
  const std::string vadFile(sonveil::ModelNames::VAD::sileroVadFile);
  sonveil::testing::writeEnergyVadModel(built.path() / "vad" / vadFile);
  publish(hub, Repo(Repo::vad), built.path() / "vad");
  fs::path diarizer = sonveil::testing::writeOfflineDiarizerRepository(built.path() / "diar", 160000);
  publish(hub, Repo(Repo::diarizer), diarizer);

  auto r = meet({"prepare"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "{\"ready\":true}\n");
  EXPECT_TRUE(fs::exists(models / Repo(Repo::vad).folderName() / vadFile));
  EXPECT_TRUE(fs::exists(models / Repo(Repo::diarizer).folderName() / "plda-parameters.json"));
  EXPECT_EQ(lockFiles(home.path()), std::vector<std::string>{});

  // Now in the cache, the file analyses need no hub.
  registry = "http://127.0.0.1:9";
  writeWav(home.path() / "talk.wav", speechIn(0.5, 1.5, 0.5));
  EXPECT_EQ(meet({"vad", (home.path() / "talk.wav").string()}).exitCode, 0);
}

// A models folder that cannot be made is said to be so, first, and costs no trip to the hub: no
// purge, no second download, no size check against a listing.
TEST_F(ModelCommands, PrepareSaysWhenTheModelsFolderCannotBeWritten) {
  FakeHub hub;
  registry = hub.baseURL();
  // XDG_DATA_HOME lies under a file: nothing can be made in it, whoever runs the test.
  std::ofstream(home.path() / "data") << "a file where the data folder should be";
  auto r = meet({"prepare"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.rfind("{\"error\":\"", 0), 0u) << r.out;
  EXPECT_EQ(r.err.rfind("orvik-meet: the models folder cannot be written (" + models.string() +
                            "): Not a directory. Make it writable, or set XDG_DATA_HOME to a folder that is",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find("could not fetch"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("First load failed"), std::string::npos) << r.err;
  EXPECT_TRUE(hub.requests().empty());
}

TEST_F(ModelCommands, PrepareStopsAtTheFirstModelThatCannotBeFetched) {
  FakeHub hub;
  registry = hub.baseURL();
  TempDir built;
  fs::path diarizer = sonveil::testing::writeOfflineDiarizerRepository(built.path() / "diar", 160000);
  publish(hub, Repo(Repo::diarizer), diarizer);

  auto r = meet({"prepare"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.rfind("{\"error\":\"", 0), 0u) << r.out;
  expectFetchExplained(r.err, "voice activity", Repo::vad, "127.0.0.1:" + std::to_string(hub.port()));
  // The diarization models are not fetched once the speech model failed.
  EXPECT_FALSE(fs::exists(models / Repo(Repo::diarizer).folderName() / "plda-parameters.json"));
  EXPECT_EQ(lockFiles(home.path()), std::vector<std::string>{});
}

}  // namespace model_commands_test
}  // namespace
}  // namespace orvik::meet
