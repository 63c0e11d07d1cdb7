#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/e2e/lseend_diarizer.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/runtime/audio_wav.h"

namespace sonveil {
namespace {
namespace lseend_diarizer_test {

namespace fs = std::filesystem;

class LSEENDDiarizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tempDir_ = std::make_unique<::platform::testing::TempDir>("lseend_diarizer");
    dir_ = tempDir_->path();
    testing::writeLSEENDModel(dir_ / "m.mlmodelc", testing::smallLSEENDMetadata());
    model_ = std::make_shared<LSEENDModel>(dir_ / "m.mlmodelc", coreml::MLComputeUnits::cpuOnly);
  }
  static void TearDownTestSuite() {
    model_.reset();
    tempDir_.reset();
  }

  // Speaker `s` in bursts, then the others quiet.
  static std::vector<float> voice(int speaker, double seconds, unsigned seed = 1) {
    return testing::lseendSpeakerBursts(metadata(), speaker, seconds, 0.3, 0.6, seed);
  }
  static const LSEENDMetadata& metadata() { return model_->metadata(); }

  static inline std::unique_ptr<::platform::testing::TempDir> tempDir_;
  static fs::path dir_;
  static std::shared_ptr<LSEENDModel> model_;
};
fs::path LSEENDDiarizerTest::dir_;
std::shared_ptr<LSEENDModel> LSEENDDiarizerTest::model_;

std::vector<std::vector<DiarizerSegment>> segmentsBySlot(const DiarizerTimeline& timeline) {
  std::vector<std::vector<DiarizerSegment>> out(static_cast<size_t>(timeline.speakerCapacity()));
  for (const auto& [slot, speaker] : timeline.speakers()) out[static_cast<size_t>(slot)] = speaker->finalizedSegments();
  return out;
}

TEST_F(LSEENDDiarizerTest, WithoutModel) {
  LSEENDDiarizer diarizer;
  EXPECT_FALSE(diarizer.isAvailable());
  EXPECT_EQ(diarizer.timeline()->speakerCapacity(), 1);
  EXPECT_EQ(diarizer.timeline()->config().frameDurationSeconds, 0.1f);
  EXPECT_NO_THROW(diarizer.addAudio({}, std::nullopt));
  EXPECT_THROW(diarizer.addAudio(std::vector<float>(10, 0.0f), std::nullopt), LSEENDError);
  EXPECT_THROW(diarizer.process(), LSEENDError);
  EXPECT_THROW(diarizer.finalizeSession(), LSEENDError);
  EXPECT_THROW(diarizer.processComplete(std::vector<float>(10), std::nullopt, std::nullopt, true, nullptr),
               LSEENDError);
  EXPECT_THROW(diarizer.enrollSpeaker(std::vector<float>(10), std::nullopt, std::nullopt, false), LSEENDError);
}

TEST_F(LSEENDDiarizerTest, StreamingFramesAndFinalization) {
  auto config = DiarizerTimelineConfig::defaults(1, 0.5f);
  config.minFramesOff = 2;
  LSEENDDiarizer diarizer(model_, config);
  EXPECT_TRUE(diarizer.isAvailable());
  EXPECT_EQ(diarizer.numSpeakers(), 3);
  EXPECT_EQ(diarizer.targetSampleRate(), 16000);
  EXPECT_NEAR(*diarizer.modelFrameHz(), 50.0, 1e-4);
  EXPECT_EQ(diarizer.timeline()->config().minFramesOff, 2);
  EXPECT_EQ(diarizer.timeline()->config().frameDurationSeconds, 0.02f);

  const auto audio = voice(1, 3.0);
  EXPECT_FALSE(diarizer.process(std::span(audio).first(1376), std::nullopt));
  const auto first = diarizer.process(std::span(audio).subspan(1376, 1280), std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->chunkResult.finalizedFrameCount, 4 - 2);  // chunkSize - convDelay
  const auto second = diarizer.process(std::span(audio).subspan(2656, 1280), std::nullopt);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->chunkResult.finalizedFrameCount, 4);

  // Any piece sizes, then finalizeSession, give what processComplete gives.
  std::mt19937 random(4);
  std::uniform_int_distribution<size_t> piece(1, 5000);
  LSEENDDiarizer streamed(model_, config);
  for (size_t at = 0; at < audio.size();) {
    const size_t n = std::min(piece(random), audio.size() - at);
    streamed.process(std::span(audio).subspan(at, n), std::nullopt);
    at += n;
  }
  ASSERT_TRUE(streamed.finalizeSession());
  EXPECT_FALSE(streamed.finalizeSession());
  const std::int64_t frames = streamed.numFramesProcessed();
  EXPECT_FALSE(streamed.finalizeSession());
  EXPECT_EQ(streamed.numFramesProcessed(), frames);

  LSEENDDiarizer whole(model_, config);
  whole.processComplete(audio, std::nullopt, std::nullopt, true, nullptr);
  EXPECT_EQ(whole.timeline()->finalizedPredictions(), streamed.timeline()->finalizedPredictions());
  EXPECT_EQ(segmentsBySlot(*whole.timeline()), segmentsBySlot(*streamed.timeline()));
  // Every 0.3 s burst of speaker 1 is found, nobody else talks.
  const auto slots = segmentsBySlot(*whole.timeline());
  EXPECT_EQ(slots[1].size(), 5u);
  EXPECT_TRUE(slots[0].empty());
  EXPECT_TRUE(slots[2].empty());
  EXPECT_GE(frames, static_cast<std::int64_t>(3.0 / 0.02));

  // Without finalization the frames held back by the delay and the context stay out.
  LSEENDDiarizer open(model_, config);
  open.processComplete(audio, std::nullopt, std::nullopt, false, nullptr);
  EXPECT_LT(open.numFramesProcessed(), frames);
  EXPECT_FALSE(open.finalized());
}

TEST_F(LSEENDDiarizerTest, ProgressAndFiles) {
  LSEENDDiarizer diarizer(model_, std::nullopt);
  const auto audio = voice(0, 1.0);
  diarizer.addAudio(audio, std::nullopt);
  const std::int64_t ready = diarizer.session()->readyChunks();
  ASSERT_GT(ready, 2);
  std::vector<std::array<std::int64_t, 3>> calls;
  diarizer.processComplete(audio, std::nullopt, std::nullopt, false,
                           [&](std::int64_t a, std::int64_t b, std::int64_t c) { calls.push_back({a, b, c}); });
  ASSERT_EQ(static_cast<std::int64_t>(calls.size()), ready);
  for (std::int64_t i = 1; i <= ready; ++i) {
    EXPECT_EQ(calls[static_cast<size_t>(i - 1)], (std::array<std::int64_t, 3>{i * 1280, ready * 1280, i}));
  }

  // A file at 8 kHz is read and resampled to the model rate.
  const fs::path wav = dir_ / "speaker2.wav";
  const auto eight = testing::lseendSpeakerBursts(
      [] {
        auto m = testing::smallLSEENDMetadata();
        m.sampleRate = 8000;
        return m;
      }(),
      2, 2.0);
  const auto bytes = AudioWAV::data(eight, 8000, false);
  std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  const auto timeline = diarizer.processComplete(wav, std::nullopt, true, nullptr);
  EXPECT_EQ(timeline.get(), diarizer.timeline().get());
  EXPECT_GE(timeline->numFinalizedFrames(), 95);
  EXPECT_THROW(diarizer.processComplete(dir_ / "missing.wav", std::nullopt, true, nullptr), platform::Error);
}

TEST_F(LSEENDDiarizerTest, ResetCleanupAndKeepingSpeakers) {
  LSEENDDiarizer diarizer(model_, std::nullopt);
  diarizer.processComplete(voice(0, 1.5), std::nullopt, std::nullopt, true, nullptr);
  ASSERT_TRUE(diarizer.timeline()->hasSegments());
  // A timeline with segments starts over without its speakers.
  diarizer.processComplete(std::vector<float>(16000, 0.0f), std::nullopt, std::nullopt, true, nullptr);
  EXPECT_TRUE(diarizer.timeline()->speakers().empty());
  diarizer.timeline()->upsertSpeaker(std::string("kept"), 2);
  diarizer.processComplete(voice(0, 1.5), std::nullopt, std::nullopt, true, nullptr);
  EXPECT_EQ(diarizer.timeline()->speakers().at(2)->name(), "kept");

  diarizer.reset();
  EXPECT_EQ(diarizer.numFramesProcessed(), 0);
  EXPECT_TRUE(diarizer.timeline()->speakers().empty());
  diarizer.cleanup();
  EXPECT_FALSE(diarizer.isAvailable());
  EXPECT_EQ(diarizer.numSpeakers(), std::nullopt);
  EXPECT_EQ(diarizer.timeline()->speakerCapacity(), 3);  // still readable
  EXPECT_THROW(diarizer.addAudio(std::vector<float>(10), std::nullopt), LSEENDError);
  diarizer.initialize(model_);
  EXPECT_TRUE(diarizer.isAvailable());
}

struct Observed {
  std::vector<float> finalized;
  std::int64_t cursor;
  std::size_t speakers;
  std::int64_t audioUnread, melUnread, cmnCount;
  double encScale;
  std::int64_t framesFed;
  bool operator==(const Observed&) const = default;
};

Observed observe(const LSEENDDiarizer& d) {
  auto state = d.session()->takeSnapshot().state;
  return Observed{d.timeline()->finalizedPredictions(),
                  d.timeline()->numFinalizedFrames(),
                  d.timeline()->speakers().size(),
                  d.session()->audioQueue().unreadFloats(),
                  d.session()->melQueue().unreadFloats(),
                  d.session()->cmnCount(),
                  state.encRetScale->value(0),
                  d.framesFedToModel()};
}

TEST_F(LSEENDDiarizerTest, Enrollment) {
  // Without a name on an empty timeline: the scored slot, frames dropped.
  {
    LSEENDDiarizer diarizer(model_, std::nullopt);
    const auto speaker = diarizer.enrollSpeaker(voice(2, 1.5), std::nullopt, std::nullopt, false);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->index(), 2);
    EXPECT_EQ(speaker->name(), std::nullopt);
    EXPECT_EQ(diarizer.timeline()->numFrames(), 0);
    EXPECT_EQ(diarizer.timeline()->speakers().at(2), speaker);
    EXPECT_FALSE(speaker->hasSegments());
    EXPECT_EQ(diarizer.framesFedToModel(), 0);
  }
  // With a name when the scored slot is named: refused without overwrite, renamed with it.
  {
    LSEENDDiarizer diarizer(model_, std::nullopt);
    ASSERT_NE(diarizer.enrollSpeaker(voice(1, 1.5), std::nullopt, std::string("Ana"), false), nullptr);
    diarizer.process(voice(0, 1.2, 3), std::nullopt);  // some stream audio pending
    const Observed before = observe(diarizer);
    EXPECT_EQ(diarizer.enrollSpeaker(voice(1, 1.5, 5), std::nullopt, std::string("Bo"), false), nullptr);
    EXPECT_EQ(observe(diarizer), before);
    EXPECT_EQ(diarizer.timeline()->speakers().at(1)->name(), "Ana");

    const auto renamed = diarizer.enrollSpeaker(voice(1, 1.5, 5), std::nullopt, std::string("Bo"), true);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->index(), 1);
    EXPECT_EQ(renamed->name(), "Bo");
  }
  // Without a name when every scored slot has a speaker: that speaker, its name cleared.
  {
    LSEENDDiarizer diarizer(model_, std::nullopt);
    for (int slot = 0; slot < 3; ++slot) diarizer.timeline()->upsertSpeaker("S" + std::to_string(slot), slot);
    const auto speaker = diarizer.enrollSpeaker(voice(0, 1.5), std::nullopt, std::nullopt, false);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->index(), 0);
    EXPECT_EQ(speaker->name(), std::nullopt);
  }
  // Silence: nobody scores, everything rolls back.
  {
    LSEENDDiarizer diarizer(model_, std::nullopt);
    const Observed before = observe(diarizer);
    EXPECT_EQ(diarizer.enrollSpeaker(std::vector<float>(16000, 0.0f), std::nullopt, std::string("X"), false),
              nullptr);
    EXPECT_EQ(observe(diarizer), before);
  }
}

// An enrollment that fails part-way leaves the stream exactly as it was.
TEST_F(LSEENDDiarizerTest, FailedEnrollmentRollsBack) {
  LSEENDDiarizer diarizer(model_, std::nullopt);
  diarizer.process(voice(1, 1.3), std::nullopt);
  diarizer.addAudio(std::vector<float>(700, 0.01f), std::nullopt);
  const Observed before = observe(diarizer);
  EXPECT_THROW(diarizer.enrollSpeaker(voice(0, 1.0), -1.0, std::string("X"), false), platform::Error);
  EXPECT_EQ(observe(diarizer), before);
}

}  // namespace lseend_diarizer_test
}  // namespace
}  // namespace sonveil
