#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/nemotron3_diarization_adapter.h"
#include "sonveil/diarization/e2e/nemotron3_diarizer.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/tests/audio_test_support.h"

namespace sonveil {
namespace {
namespace nemotron3_diarizer_test {

namespace fs = std::filesystem;

class Nemotron3DiarizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tempDir_ = std::make_unique<::platform::testing::TempDir>("nemotron3_diarizer");
    dir_ = tempDir_->path();
    const Nemotron3Config& low = Nemotron3Config::low();
    testing::writeNemotron3Model(dir_ / low.modelFileName, low);
    testing::writeNemotron3Assets(dir_, false);
  }
  static void TearDownTestSuite() { tempDir_.reset(); }

  static Nemotron3Diarizer lowDiarizer() {
    const Nemotron3Config& low = Nemotron3Config::low();
    return Nemotron3Diarizer(low, Nemotron3Models::load(low, dir_, coreml::MLComputeUnits::cpuOnly));
  }

  static std::int64_t total(const std::vector<Nemotron3ChunkResult>& results) {
    std::int64_t frames = 0;
    for (const auto& r : results) frames += r.frameCount;
    return frames;
  }

  static inline std::unique_ptr<::platform::testing::TempDir> tempDir_;
  static fs::path dir_;
};
fs::path Nemotron3DiarizerTest::dir_;

TEST_F(Nemotron3DiarizerTest, WholeBufferFrameCounts) {
  auto diarizer = lowDiarizer();
  // 16000 samples: 101 mel frames, windows of 72 and 29 core frames, 72 + 32 outputs cut to 101.
  const auto result = diarizer.processComplete(testing::nemotron3Tone(4, 1.0));
  EXPECT_EQ(result.frameCount, 101);
  EXPECT_EQ(result.probabilities.size(), 101u * 8);
  EXPECT_EQ(diarizer.lastProfile().chunkCount, 2);
  EXPECT_GT(result.probabilities[50 * 8 + 4], 0.5f);  // speaker 4's band
  EXPECT_LT(result.probabilities[50 * 8 + 1], 0.5f);

  // 92 mel frames: the final window's short right context caps the first core at its own
  // 72 frames, and the second window adds the 20 left (not 80 + 12 with frames twice).
  const auto shortAudio = testing::nemotron3Tone(4, 14500.0 / 16000.0);
  const auto shortResult = diarizer.processComplete(shortAudio);
  EXPECT_EQ(shortResult.frameCount, 92);
  diarizer.reset();
  diarizer.appendAudio(shortAudio);
  const auto streamed = diarizer.finishStream();
  ASSERT_EQ(streamed.size(), 2u);
  EXPECT_EQ(streamed[0].frameCount, 72);
  EXPECT_EQ(streamed[1].frameCount, 20);
  std::vector<float> joined = streamed[0].probabilities;
  joined.insert(joined.end(), streamed[1].probabilities.begin(), streamed[1].probabilities.end());
  EXPECT_EQ(joined, shortResult.probabilities);
  EXPECT_EQ(diarizer.state().fifoLength, 9 + 3);  // 72 + 20 frames: 9 and 3 encoder frames
}

TEST_F(Nemotron3DiarizerTest, SpeechMaskSkipsChunks) {
  auto diarizer = lowDiarizer();
  const auto audio = testing::nemotron3Tone(2, 2.0);
  const auto plain = diarizer.processComplete(audio);
  const auto silent = diarizer.processComplete(audio, std::vector<bool>(201, false));
  EXPECT_EQ(silent.frameCount, plain.frameCount);
  EXPECT_EQ(silent.probabilities, std::vector<float>(plain.probabilities.size(), 0.0f));
  EXPECT_EQ(diarizer.lastProfile().chunkCount, 0);
  EXPECT_EQ(diarizer.lastProfile().skippedChunks, 3);
  EXPECT_EQ(diarizer.state().fifoLength, 0);

  // A mask that ends after the first core: the later chunks are skipped.
  const auto partial = diarizer.processComplete(audio, std::vector<bool>(60, true));
  EXPECT_EQ(diarizer.lastProfile().chunkCount, 1);
  EXPECT_EQ(diarizer.lastProfile().skippedChunks, 2);
  EXPECT_EQ(std::vector<float>(partial.probabilities.begin(), partial.probabilities.begin() + 72 * 8),
            std::vector<float>(plain.probabilities.begin(), plain.probabilities.begin() + 72 * 8));
}

TEST_F(Nemotron3DiarizerTest, StreamingEqualsWholeBuffer) {
  auto diarizer = lowDiarizer();
  const auto audio = testing::nemotron3Tone(6, 3.1, 9);
  const auto whole = diarizer.processComplete(audio);

  diarizer.reset();
  diarizer.appendAudio(std::span(audio).first(8000));
  EXPECT_TRUE(diarizer.processBufferedAudio().empty());  // 0.5 s is not one window yet
  diarizer.appendAudio(std::span(audio).subspan(8000, 16000));
  const auto one = diarizer.processBufferedAudio();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].frameCount, 72);

  std::vector<float> streamed = one[0].probabilities;
  for (size_t at = 24000; at < audio.size(); at += 3001) {
    diarizer.appendAudio(std::span(audio).subspan(at, std::min<size_t>(3001, audio.size() - at)));
    for (const auto& r : diarizer.processBufferedAudio()) {
      streamed.insert(streamed.end(), r.probabilities.begin(), r.probabilities.end());
    }
  }
  for (const auto& r : diarizer.finishStream()) streamed.insert(streamed.end(), r.probabilities.begin(), r.probabilities.end());
  EXPECT_EQ(streamed, whole.probabilities);
  EXPECT_EQ(diarizer.streamedFrameCount(), diarizer.frontend().melFramesComputed());
  EXPECT_TRUE(diarizer.finishStream().empty());
  EXPECT_THROW(diarizer.appendAudio(audio), Nemotron3Error);
  EXPECT_EQ(diarizer.frontend().samplesReceived(), static_cast<std::int64_t>(audio.size()));
  diarizer.reset();
  EXPECT_NO_THROW(diarizer.appendAudio(audio));
}

// Behind the diarization interface: two voices in turn, from samples and from a file.
TEST_F(Nemotron3DiarizerTest, DiarizesBehindTheInterface) {
  Nemotron3DiarizationAdapter adapter({.modelDirectory = dir_, .numSpeakers = 3}, Nemotron3Config::low());
  EXPECT_EQ(adapter.engineName(), "nemotron3");
  EXPECT_FALSE(adapter.isReady());
  EXPECT_THROW(adapter.diarize(std::vector<float>(16000, 0.0f)), DiarizerError);
  EXPECT_THROW(adapter.diarize(dir_ / "absent.wav"), DiarizerError);
  adapter.initialize();
  EXPECT_TRUE(adapter.isReady());

  std::vector<float> audio = testing::nemotron3Tone(1, 2.0);
  const auto second = testing::nemotron3Tone(5, 2.0, 2);
  audio.insert(audio.end(), second.begin(), second.end());
  const auto segments = adapter.diarize(audio);
  for (std::size_t i = 1; i < segments.size(); ++i) EXPECT_LE(segments[i - 1].startTime, segments[i].startTime);
  // Each voice's band holds a segment over its own turn (the tone model also lights up other bands
  // a little); none ends after the recording.
  const auto turn = [&](const std::string& speaker, double start, double end) {
    for (const auto& s : segments) {
      const bool near = std::abs(s.startTime - start) < 0.1 && std::abs(s.endTime - end) < 0.1;
      if (s.speaker == speaker && near) return true;
    }
    return false;
  };
  EXPECT_TRUE(turn("Speaker 1", 0.0, 2.0));
  EXPECT_TRUE(turn("Speaker 5", 2.0, 4.0));
  for (const auto& s : segments) EXPECT_LE(s.endTime, 4.0) << s.speaker;

  testing::TempDir files;
  const auto wav = files.path() / "turns.wav";
  testing::writeAudioFile(wav, {audio}, 16000);
  EXPECT_EQ(adapter.diarize(wav), segments);

  platform::CancellationToken cancelled;
  cancelled.cancel();
  EXPECT_THROW(adapter.diarize(audio, cancelled), platform::CancellationError);
}

TEST(Nemotron3SegmentsTest, Runs) {
  struct Case {
    std::vector<float> probabilities;
    std::int64_t speakers;
    float minDuration;
    std::vector<Nemotron3Segment> expected;
  };
  const std::vector<Case> cases{
      {{0.9f, 0.9f, 0.1f}, 1, 0.02f, {{0, 0.0f, 0.02f}}},
      {{0.9f, 0.9f, 0.1f}, 1, 0.03f, {}},
      {{0.1f, 0.9f, 0.9f}, 1, 0.0f, {{0, 0.01f, 0.03f}}},  // lasts to the last frame
      {{0.5f, 0.6f}, 1, 0.0f, {{0, 0.01f, 0.02f}}},        // strictly above the threshold
      // Two speakers starting together keep the lower one first; later starts follow.
      {{0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.1f}, 2, 0.0f, {{1, 0.0f, 0.02f}, {0, 0.01f, 0.03f}}},
      {{0.9f, 0.9f, 0.9f, 0.9f}, 2, 0.0f, {{0, 0.0f, 0.02f}, {1, 0.0f, 0.02f}}},
      {{0.9f}, 0, 0.0f, {}},
  };
  for (const Case& c : cases) {
    const auto frames = c.speakers ? static_cast<std::int64_t>(c.probabilities.size()) / c.speakers : 1;
    const auto got = Nemotron3Diarizer::segments(c.probabilities, frames, c.speakers, 0.5f, 0.01f, c.minDuration);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].speakerIndex, c.expected[i].speakerIndex);
      EXPECT_FLOAT_EQ(got[i].startSeconds, c.expected[i].startSeconds);
      EXPECT_FLOAT_EQ(got[i].endSeconds, c.expected[i].endSeconds);
    }
  }
}

}  // namespace nemotron3_diarizer_test
}  // namespace
}  // namespace sonveil
