#include <fstream>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/tests/sortformer_test_support.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/audio_wav.h"

namespace sonveil::sortformer_test {
namespace {
namespace sortformer_enrollment_test {

class SortformerEnrollmentTest : public SortformerDiarizerFixture {};

std::map<std::int64_t, std::optional<std::string>> names(const DiarizerTimeline& timeline) {
  std::map<std::int64_t, std::optional<std::string>> out;
  for (const auto& [slot, speaker] : timeline.speakers()) out[slot] = speaker->name();
  return out;
}

TEST_F(SortformerEnrollmentTest, RefusalsAreWarningsNotErrors) {
  LogCapture log("SortformerDiarizerPipeline");
  SortformerDiarizer unloaded(SortformerConfig::defaults(), DiarizerTimelineConfig::sortformerDefault());
  EXPECT_EQ(unloaded.enrollSpeaker(std::vector<float>{}, std::nullopt, "Ann", false), nullptr);
  EXPECT_EQ(log.count("Failed to enroll speaker named 'Ann' because no speech detected"), 1u);

  auto diarizer = ready();
  diarizer->enrollSpeaker(tone(1, 2.0), std::nullopt, "Ann", false);
  const SortformerStreamingState before = diarizer->state();

  // Half a second reaches no window: nothing changes but the log.
  EXPECT_EQ(diarizer->enrollSpeaker(tone(2, 0.5), std::nullopt, std::nullopt, false), nullptr);
  EXPECT_EQ(log.count("Failed to enroll speaker (no name): not enough audio was provided. Please provide at least "
                      "1.0 seconds of speech."),
            1u);
  EXPECT_EQ(diarizer->state().spkcache, before.spkcache);
  EXPECT_EQ(diarizer->state().fifo, before.fifo);
  EXPECT_EQ(diarizer->state().fifoLength, before.fifoLength);
  EXPECT_EQ(names(*diarizer->timeline()), (std::map<std::int64_t, std::optional<std::string>>{{1, "Ann"}}));

  // Silence forms no segment; the summary line still comes and the frames stay in the FIFO.
  EXPECT_EQ(diarizer->enrollSpeaker(tone(-1, 2.0), std::nullopt, "Bo", false), nullptr);
  EXPECT_EQ(log.count("Failed to enroll speaker named 'Bo' because no speech detected"), 1u);
  EXPECT_EQ(log.count("Enrolled speaker named 'Bo' with 32000 samples (2.00s), spkcache="), 1u);
  EXPECT_GT(diarizer->state().fifoLength, before.fifoLength);
  EXPECT_EQ(names(*diarizer->timeline()), (std::map<std::int64_t, std::optional<std::string>>{{1, "Ann"}}));
  EXPECT_EQ(diarizer->timeline()->numFrames(), 0);
  EXPECT_EQ(diarizer->numFramesProcessed(), 0);
}

TEST_F(SortformerEnrollmentTest, NamedSlotsAndOverwriting) {
  LogCapture log("SortformerDiarizerPipeline");
  auto diarizer = ready();
  const DiarizerSpeakerPtr ann = diarizer->enrollSpeaker(tone(1, 2.0), std::nullopt, "Ann", false);
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->index(), 1);
  EXPECT_EQ(ann->name(), "Ann");
  EXPECT_EQ(log.count("Enrolled speaker named 'Ann' with 32000 samples (2.00s), spkcache=0, fifo="), 1u);
  // A 48 kHz recording of another voice lands in its own slot; unnamed slots of the
  // enrollment itself do not stay.
  const std::vector<float> hi = tone(3, 2.0);
  std::vector<float> hi48(hi.size() * 3);
  for (std::size_t i = 0; i < hi48.size(); ++i) hi48[i] = hi[i / 3];
  const DiarizerSpeakerPtr cy = diarizer->enrollSpeaker(hi48, 48000.0, "Cy", false);
  ASSERT_TRUE(cy);
  EXPECT_EQ(cy->index(), 3);

  // The same voice again maps to Ann's slot.
  EXPECT_EQ(diarizer->enrollSpeaker(tone(1, 1.5, 7), std::nullopt, "Bea", false), nullptr);
  EXPECT_EQ(log.count("Failed to enroll speaker named 'Bea': diarizer matched existing speaker 'Ann' at index 1 and "
                      "overwritingAssignedSpeakerName=false"),
            1u);
  EXPECT_EQ(names(*diarizer->timeline()),
            (std::map<std::int64_t, std::optional<std::string>>{{1, "Ann"}, {3, "Cy"}}));

  const DiarizerSpeakerPtr bea = diarizer->enrollSpeaker(tone(1, 1.5, 7), std::nullopt, "Bea", true);
  ASSERT_TRUE(bea);
  EXPECT_EQ(bea->index(), 1);
  EXPECT_EQ(log.count("Newly-enrolled speaker named 'Bea' will overwrite the old one named Ann at index 1"), 1u);
  EXPECT_EQ(names(*diarizer->timeline()),
            (std::map<std::int64_t, std::optional<std::string>>{{1, "Bea"}, {3, "Cy"}}));
  EXPECT_FALSE(diarizer->timeline()->hasSegments());
  EXPECT_EQ(diarizer->timeline()->numFrames(), 0);
}

TEST_F(SortformerEnrollmentTest, WholeBufferKeepsEnrolledSpeakersOnlyAfterARestart) {
  const std::vector<float> audio = conversation({{0, 1.5}, {1, 1.5}});
  auto diarizer = ready();
  ASSERT_TRUE(diarizer->enrollSpeaker(tone(1, 2.0), std::nullopt, "Ann", false));
  const std::int64_t cached = diarizer->state().fifoLength + diarizer->state().spkcacheLength;
  ASSERT_GT(cached, 0);

  // Right after the enrollment: kept, the speaker cache too.
  DiarizerTimelinePtr timeline = diarizer->processComplete(audio, std::nullopt, std::nullopt, true, nullptr);
  EXPECT_EQ(timeline->speakers().at(1)->name(), "Ann");
  EXPECT_TRUE(timeline->speakers().at(1)->hasSegments());

  // After live audio: started over unless asked.
  diarizer->process(tone(2, 1.2), std::nullopt);
  timeline = diarizer->processComplete(audio, std::nullopt, std::nullopt, true, nullptr);
  EXPECT_FALSE(timeline->speakers().at(1)->name());
  diarizer->reset();
  ASSERT_TRUE(diarizer->enrollSpeaker(tone(1, 2.0), std::nullopt, "Ann", false));
  diarizer->process(tone(2, 1.2), std::nullopt);
  timeline = diarizer->processComplete(audio, std::nullopt, true, true, nullptr);
  EXPECT_EQ(timeline->speakers().at(1)->name(), "Ann");

  // The same recording from a file, at 44.1 kHz.
  const std::vector<float> at44 = AudioConverter(44100.0).resample(audio, 16000.0);
  const std::vector<std::uint8_t> wav = AudioWAV::data(at44, 44100.0, false);
  const fs::path file = dir_ / "turns.wav";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  const std::int64_t frames = timeline->numFinalizedFrames();
  timeline = diarizer->processComplete(file, false, true, nullptr);
  EXPECT_NEAR(static_cast<double>(timeline->numFinalizedFrames()), static_cast<double>(frames), 1.0);
  EXPECT_EQ(timeline->speakers().size(), 2u);
  EXPECT_FALSE(timeline->speakers().at(1)->name());
  EXPECT_THROW(diarizer->processComplete(dir_ / "missing.wav", std::nullopt, true, nullptr), std::exception);
}

TEST_F(SortformerEnrollmentTest, SixtySecondsAtTheDefaultPreset) {
  std::vector<std::pair<int, double>> turns;
  for (int i = 0; i < 20; ++i) turns.push_back({i % 4, 3.0});
  const std::vector<float> audio = conversation(turns);
  ASSERT_EQ(audio.size(), 960000u);

  SortformerConfig config = SortformerConfig::defaults();
  config.debugMode = true;
  SortformerDiarizer diarizer(config, DiarizerTimelineConfig::sortformerDefault());
  diarizer.initialize(*models_);
  std::vector<std::array<std::int64_t, 3>> calls;
  ::testing::internal::CaptureStdout();
  const DiarizerTimelinePtr timeline =
      diarizer.processComplete(audio, std::nullopt, std::nullopt, false, [&](std::int64_t a, std::int64_t b, std::int64_t c) {
        calls.push_back({a, b, c});
      });
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(calls.size(), 123u);
  EXPECT_EQ(calls.front(), (std::array<std::int64_t, 3>{7680, 960000, 1}));
  EXPECT_EQ(calls.back(), (std::array<std::int64_t, 3>{944640, 960000, 123}));
  EXPECT_EQ(printed, "[DEBUG] Phase 2 complete: diarizerChunks=123, totalProbs=2980, totalFrames=745\n");
  EXPECT_EQ(timeline->numFinalizedFrames(), 738);
  EXPECT_EQ(timeline->numTentativeFrames(), 7);
  EXPECT_EQ(diarizer.numFramesProcessed(), 745);
  // Every turn is found in its slot.
  for (std::int64_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(timeline->speakers().at(slot)->segmentCount(), 5) << slot;
  }

  // Live audio may follow a whole-buffer run.
  EXPECT_TRUE(diarizer.process(tone(0, 1.2), std::nullopt));
}

}  // namespace sortformer_enrollment_test
}  // namespace
}  // namespace sonveil::sortformer_test
