#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "meet/command_line.h"
#include "meet/event_writer.h"
#include "meet/speech_engines.h"
#include "meet/tests/in_child.h"
#include "platform/base/error.h"
#include "platform/testing/temp_dir.h"

namespace orvik::meet {
namespace {
namespace file_analyses_test {

using testing::inChild;
using ::platform::testing::TempDir;

std::string writeWav(const std::filesystem::path& path, int rate, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> data(static_cast<size_t>(frames), 0.0f);
  sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return path.string();
}

// Speech from the first sample on; every scored chunk is noted on standard error.
struct NotingModel : sonveil::VoiceActivityDetector {
  struct Stream : sonveil::VoiceActivityStream {
    int64_t processed = 0;
    std::optional<sonveil::SpeechBoundary> process(std::span<const float> chunk) override {
      std::fprintf(stderr, "chunk %zu\n", chunk.size());
      bool first = processed == 0;
      processed += static_cast<int64_t>(chunk.size());
      if (first) return sonveil::SpeechBoundary{sonveil::SpeechBoundary::Kind::speechStart, 0};
      return std::nullopt;
    }
    int64_t processedSamples() const override { return processed; }
    void reset() override { processed = 0; }
  };
  std::string_view engineName() const override { return "noting"; }
  bool isReady() const override { return true; }
  bool supportsStreaming() const override { return true; }
  void doInitialize(const sonveil::ProgressHandler&, const platform::CancellationToken&) override {}
  std::vector<sonveil::SpeechSegment> doDetectSpeech(std::span<const float>,
                                                     const platform::CancellationToken&) override {
    return {};
  }
  std::unique_ptr<sonveil::VoiceActivityStream> doOpenStream() override { return std::make_unique<Stream>(); }
};

// Scripted engines: segments to answer, or the error each step throws.
struct FakeEngines : SpeechEngines {
  std::vector<sonveil::SpeechSegment> speech;
  std::vector<sonveil::SpeakerSegment> speakers;
  std::string segmenterFails, diarizerFails, processFails;

  struct Segmenter : sonveil::VoiceActivityDetector {
    FakeEngines* e;
    std::string_view engineName() const override { return "fake"; }
    bool isReady() const override { return true; }
    void doInitialize(const sonveil::ProgressHandler&, const platform::CancellationToken&) override {}
    std::vector<sonveil::SpeechSegment> doDetectSpeech(std::span<const float>,
                                                       const platform::CancellationToken&) override {
      return e->speech;
    }
  };
  struct Diar : sonveil::SpeakerDiarizer {
    FakeEngines* e;
    std::string_view engineName() const override { return "fake"; }
    bool isReady() const override { return true; }
    void doInitialize(const sonveil::ProgressHandler&, const platform::CancellationToken&) override {}
    std::vector<sonveil::SpeakerSegment> doDiarize(std::span<const float>, const platform::CancellationToken&) override {
      return {};
    }
    std::vector<sonveil::SpeakerSegment> doDiarizeFile(const std::filesystem::path& path,
                                                       const platform::CancellationToken&) override {
      if (!e->processFails.empty()) throw platform::Error(e->processFails + " " + path.string(), "x");
      return e->speakers;
    }
  };
  std::unique_ptr<sonveil::VoiceActivityDetector> loadSegmenter() override {
    if (!segmenterFails.empty()) throw platform::Error(segmenterFails, "x");
    auto s = std::make_unique<Segmenter>();
    s->e = this;
    return s;
  }
  std::shared_ptr<sonveil::VoiceActivityDetector> loadSpeechModel() override {
    if (!segmenterFails.empty()) throw platform::Error(segmenterFails, "x");
    return std::make_shared<NotingModel>();
  }
  std::unique_ptr<sonveil::SpeakerDiarizer> prepareDiarizer() override {
    if (!diarizerFails.empty()) throw platform::Error(diarizerFails, "x");
    auto d = std::make_unique<Diar>();
    d->e = this;
    return d;
  }
};

testing::ChildResult run(std::shared_ptr<FakeEngines> engines, std::vector<std::string> args) {
  args.insert(args.begin(), "orvik-meet");
  return inChild([&] {
    setSpeechEngines(engines);
    return runMain(args);
  });
}

class Analyses : public ::testing::Test {
 protected:
  TempDir dir;
  std::string wav = writeWav(dir.path() / "talk.wav", 16000, 20000);
  std::shared_ptr<FakeEngines> engines = std::make_shared<FakeEngines>();
};

TEST_F(Analyses, VadWritesTheSegmentsUnroundedAndATimingLine) {
  engines->speech = {{0.5, 1.25}, {2.0, 3.1234567}};
  auto r = run(engines, {"vad", wav, "ignored"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, R"([{"end":1.25,"start":0.5},{"end":3.1234567,"start":2.0}])");
  EXPECT_TRUE(::testing::internal::RE::FullMatch(r.err, "vad in [0-9]+\\.[0-9]s, 2 segments\n")) << r.err;
}

// A compressed file's header may announce any length: the samples are read as decoded, so a
// FLAC of 20000 frames that claims 2^31 analyses under an address-space limit far below 8 GiB.
TEST_F(Analyses, AnAnnouncedLengthDoesNotSizeTheSamples) {
  const auto flac = dir.path() / "claims.flac";
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(flac.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> data(20000, 0.25f);
  sf_writef_float(f, data.data(), static_cast<sf_count_t>(data.size()));
  sf_close(f);
  // STREAMINFO's total of samples: the low 36 bits of the 64-bit field at byte 18.
  std::string bytes;
  {
    std::ifstream in(flac, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(bytes.substr(0, 4), "fLaC");
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = (word << 8) | static_cast<unsigned char>(bytes[18 + i]);
  const uint64_t mask = (uint64_t{1} << 36) - 1;
  word = (word & ~mask) | (uint64_t{1} << 31);
  for (int i = 7; i >= 0; --i, word >>= 8) bytes[18 + i] = static_cast<char>(word & 0xff);
  std::ofstream(flac, std::ios::binary | std::ios::trunc) << bytes;

  engines->speech = {{0.5, 1.0}};
  auto r = inChild([&] {
    rlimit current{};
    getrlimit(RLIMIT_AS, &current);
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const rlimit as{limit, current.rlim_max};
    setrlimit(RLIMIT_AS, &as);
    setSpeechEngines(engines);
    return runMain({"orvik-meet", "vad", flac.string()});
  });
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, R"([{"end":1.0,"start":0.5}])");
}

TEST_F(Analyses, VadWithoutSpeechIsAnEmptyArray) {
  auto r = run(engines, {"vad", wav});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "[]");
  EXPECT_TRUE(::testing::internal::RE::FullMatch(r.err, "vad in [0-9]+\\.[0-9]s, 0 segments\n")) << r.err;
}

TEST_F(Analyses, VadFailuresGoToStandardErrorWithExitCode1) {
  std::string cd = writeWav(dir.path() / "cd.wav", 44100, 100);
  struct Case {
    std::string name, segmenterFails, file, err;
  };
  const std::vector<Case> cases{
      // The model loads before the file is read: its failure wins over a wrong format.
      {"model", "no model here", cd, "vad failed: no model here\n"},
      {"format", "", cd, "cd.wav: not 16 kHz mono\n"},
      {"missing file", "", (dir.path() / "none.wav").string(),
       "vad failed: The audio file \"" + (dir.path() / "none.wav").string() + "\" couldn't be opened: no such file\n"},
  };
  for (const auto& c : cases) {
    engines->segmenterFails = c.segmenterFails;
    auto r = run(engines, {"vad", c.file});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.name;
    EXPECT_EQ(r.err.back(), '\n') << c.name;
  }
}

TEST_F(Analyses, DiarizeWritesWidenedTimesAndSpeakers) {
  engines->speakers = {{"S1", 1.23f, 2.5f}, {"speaker/2", 2.5f, 4.0f}};
  auto r = run(engines, {"diarize", wav});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            R"([{"end":2.5,"speaker":"S1","start":1.2300000190734863},)"
            R"({"end":4.0,"speaker":"speaker\/2","start":2.5}])");
  EXPECT_TRUE(::testing::internal::RE::FullMatch(r.err, "diarize in [0-9]+\\.[0-9]s, 2 segments\n")) << r.err;
}

TEST_F(Analyses, DiarizeFailuresNameTheCommand) {
  engines->processFails = "The file couldn't be opened:";
  auto r = run(engines, {"diarize", "/nonexistent/x.wav"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "diarize failed: The file couldn't be opened: /nonexistent/x.wav\n");

  engines->diarizerFails = "download failed";
  r = run(engines, {"diarize", wav});
  EXPECT_EQ(r.err, "diarize failed: download failed\n");
}

TEST_F(Analyses, PrepareReadiesBothModelSetsOrReportsTheFirstFailure) {
  auto r = run(engines, {"prepare"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "{\"ready\":true}\n");

  engines->diarizerFails = "diarizer / offline";
  r = run(engines, {"prepare"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "{\"error\":\"diarizer \\/ offline\"}\n");

  // The diarization models are not fetched once the speech model failed.
  engines->segmenterFails = "no vad";
  r = run(engines, {"prepare"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "{\"error\":\"no vad\"}\n");
}

TEST_F(Analyses, VadStreamFeedsWholeChunksThenFlushesAtTheFullLength) {
  struct Case {
    int frames;
    std::string out, err;
  };
  const std::vector<Case> cases{
      {10000, "{\"piece\":{\"end\":0.63,\"side\":\"me\",\"start\":0.0}}\n", "chunk 4096\nchunk 4096\n"},
      {4095, "", ""},
  };
  for (const auto& c : cases) {
    std::string file = writeWav(dir.path() / ("s" + std::to_string(c.frames) + ".wav"), 16000, c.frames);
    auto r = run(engines, {"vadstream", file});
    EXPECT_EQ(r.exitCode, 0) << c.frames;
    EXPECT_EQ(r.out, c.out) << c.frames;
    EXPECT_EQ(r.err, c.err) << c.frames;
  }
}

TEST_F(Analyses, VadStreamFailures) {
  // A model that cannot load writes no pieces and still ends normally.
  engines->segmenterFails = "no model";
  auto r = run(engines, {"vadstream", wav});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");

  // An unreadable file is an error line on standard output; a wrong format is plain text.
  r = run(engines, {"vadstream", (dir.path() / "none.wav").string()});
  EXPECT_EQ(r.exitCode, 1);
  const std::string missing = (dir.path() / "none.wav").string();
  EXPECT_EQ(r.out,
            json(Object{{"error", "The audio file \"" + missing + "\" couldn't be opened: no such file"}}) + "\n");
  std::string cd = writeWav(dir.path() / "cd.wav", 44100, 100);
  r = run(engines, {"vadstream", cd});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "cd.wav: not 16 kHz mono\n");
}

}  // namespace file_analyses_test
}  // namespace
}  // namespace orvik::meet
