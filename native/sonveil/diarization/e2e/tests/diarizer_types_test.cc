#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/diarizer_timeline_config.h"
#include "sonveil/diarization/e2e/diarizer_types.h"
#include "sonveil/diarization/e2e/sortformer_config.h"

namespace sonveil {
namespace {
namespace diarizer_types_test {

TEST(DiarizerTimelineConfigTest, DefaultsAndFallbacks) {
  const auto c = DiarizerTimelineConfig::defaults(2, 0.1f);
  EXPECT_EQ(c.numSpeakers, 2);
  EXPECT_EQ(c.frameDurationSeconds, 0.1f);
  EXPECT_EQ(c.onsetThreshold, 0.5f);
  EXPECT_EQ(c.offsetThreshold, 0.5f);
  EXPECT_EQ(c.onsetPadFrames + c.offsetPadFrames + c.minFramesOn + c.minFramesOff, 0);
  EXPECT_EQ(c.maxStoredFrames, std::nullopt);
  EXPECT_EQ(c.activityType, DiarizerActivityType::sigmoids);
  EXPECT_TRUE(c.storeSegments);

  DiarizerTimelineConfig expected = c;
  expected.numSpeakers = 4;
  expected.frameDurationSeconds = 0.08f;
  EXPECT_EQ(DiarizerTimelineConfig::sortformerDefault(), expected);

  const auto framesForm = DiarizerTimelineConfig::frames(std::nullopt, std::nullopt, 0.6f, 0.4f, 1, 2, 3, 4,
                                                         DiarizerActivityType::logits, 7, false);
  EXPECT_EQ(framesForm.numSpeakers, 1);
  EXPECT_EQ(framesForm.frameDurationSeconds, 0.08f);
  EXPECT_EQ(framesForm.minFramesOff, 4);
  EXPECT_EQ(framesForm.maxStoredFrames, 7);
}

TEST(DiarizerTimelineConfigTest, SecondsRoundHalfAwayFromZero) {
  auto c = DiarizerTimelineConfig::defaults(1, 0.5f);
  c.setMinDurationOn(1.25f);  // exactly 2.5 frames
  EXPECT_EQ(c.minFramesOn, 3);
  EXPECT_EQ(c.minDurationOn(), 1.5f);
  c.setOnsetPadSeconds(-1.25f);
  EXPECT_EQ(c.onsetPadFrames, -3);

  const auto s = DiarizerTimelineConfig::seconds(2, 0.1f, 0.5f, 0.5f, 0.2f, 0.3f, 0.04f, 0.26f,
                                                 DiarizerActivityType::sigmoids, std::nullopt, true);
  EXPECT_EQ(s.onsetPadFrames, 2);
  EXPECT_EQ(s.offsetPadFrames, 3);
  EXPECT_EQ(s.minFramesOn, 0);
  EXPECT_EQ(s.minFramesOff, 3);
}

TEST(DiarizerTimelineConfigTest, RefusesImpossibleValues) {
  EXPECT_THROW(DiarizerTimelineConfig::defaults(0, 0.08f), std::invalid_argument);
  EXPECT_THROW(DiarizerTimelineConfig::frames(2, 0.08f, 0.5f, 0.5f, 0, 0, 0, 0, DiarizerActivityType::sigmoids, -1,
                                              true),
               std::invalid_argument);
  auto c = DiarizerTimelineConfig::defaults(1, 0.0f);
  EXPECT_THROW(c.setMinDurationOff(1.0f), std::invalid_argument);  // infinite frame count
  c.frameDurationSeconds = 1e-30f;
  EXPECT_THROW(c.setOffsetPadSeconds(1e10f), std::invalid_argument);  // beyond 64 bits
  EXPECT_EQ(c.offsetPadFrames, 0);
}

TEST(DiarizerTimelineConfigTest, ActivityFunctions) {
  EXPECT_EQ(evaluateActivity(DiarizerActivityType::sigmoids, 0.3f), 0.3f);
  EXPECT_NEAR(evaluateActivity(DiarizerActivityType::logits, 0.0f), -13.8155f, 1e-3f);
  EXPECT_NEAR(evaluateActivity(DiarizerActivityType::logits, 1.0f), 13.8023f, 1e-3f);
  EXPECT_EQ(evaluateActivity(DiarizerActivityType::logits, 0.5f), 0.0f);
  EXPECT_TRUE(std::isnan(evaluateActivity(DiarizerActivityType::logits, NAN)));
}

TEST(DiarizerChunkResultTest, ProbabilityOutsideTheChunkIsZero) {
  const DiarizerChunkResult chunk(10, {0.1f, 0.2f, 0.3f, 0.4f}, 2, {0.9f, 0.8f}, 1);
  EXPECT_EQ(chunk.tentativeStartFrame(), 12);
  EXPECT_EQ(chunk.probability(1, 1, 2), 0.4f);
  EXPECT_EQ(chunk.probability(0, 2, 2), 0.0f);
  EXPECT_EQ(chunk.probability(2, 0, 2), 0.0f);
  EXPECT_EQ(chunk.probability(-1, 0, 2), 0.0f);
  EXPECT_EQ(chunk.probability(0, -1, 2), 0.0f);
  EXPECT_EQ(chunk.tentativeProbability(1, 0, 2), 0.8f);
  EXPECT_EQ(chunk.tentativeProbability(0, 1, 2), 0.0f);
}

TEST(DiarizerSegmentTest, EqualityOrderAndDerivedValues) {
  DiarizerSegment a(1, 5, 9, true, 0.08f, 0.9f);
  DiarizerSegment b(1, 5, 9, false, 0.08f, 0.1f);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.id(), b.id());
  EXPECT_EQ(a.id().size(), 36u);
  EXPECT_EQ(a.id()[14], '4');

  std::vector<DiarizerSegment> list{a, DiarizerSegment(0, 5, 9, true, 0.08f), DiarizerSegment(0, 2, 4, true, 0.08f)};
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list[0], DiarizerSegment(0, 2, 4, true, 0.08f));
  EXPECT_EQ(list[1], DiarizerSegment(0, 5, 9, true, 0.08f));
  EXPECT_EQ(list[2], DiarizerSegment(1, 5, 9, true, 0.08f));

  EXPECT_EQ(a.length(), 4);
  EXPECT_FLOAT_EQ(a.duration(), 0.32f);
  EXPECT_FLOAT_EQ(a.startTime(), 0.4f);
  EXPECT_EQ(DiarizerSegment(0, 0, 1, true, 0.08f).speakerLabel(), "Speaker 0");

  const auto timed = DiarizerSegment::fromTimes(2, 0.2f, 1.0f, true, 0.08f);
  EXPECT_EQ(timed.startFrame, 3);  // 2.5 rounds away from zero
  EXPECT_EQ(timed.endFrame, 13);   // 12.5
}

TEST(DiarizerSegmentTest, AbsorbAndOverlap) {
  DiarizerSegment a(0, 0, 4, true, 0.1f, 1.0f);
  const DiarizerSegment touching(0, 4, 6, false, 0.1f, 0.4f);
  EXPECT_TRUE(a.overlaps(touching));
  EXPECT_FALSE(a.overlaps(DiarizerSegment(0, 5, 6, false, 0.1f)));
  const std::string id = a.id();
  a.absorb(touching);
  EXPECT_EQ(a.startFrame, 0);
  EXPECT_EQ(a.endFrame, 6);
  EXPECT_FLOAT_EQ(a.activity, (1.0f * 4 + 0.4f * 2) / 6);
  EXPECT_TRUE(a.isFinalized);
  EXPECT_EQ(a.id(), id);

  DiarizerSegment empty(0, 3, 3, true, 0.1f, 0.7f);
  empty.absorb(DiarizerSegment(0, 2, 2, true, 0.1f, 0.9f));
  EXPECT_EQ(empty.activity, 0.0f);
  EXPECT_EQ(empty.startFrame, 2);
}

TEST(DiarizerSpeakerTest, PopVariantsAndRollback) {
  DiarizerSpeaker speaker(3);
  EXPECT_EQ(speaker.description(), "Speaker 3");
  speaker.rename("Ana");
  EXPECT_EQ(speaker.description(), "Ana");

  speaker.append(DiarizerSegment(3, 0, 2, true, 0.1f));
  EXPECT_EQ(speaker.popLast(), DiarizerSegment(3, 0, 2, true, 0.1f));  // only a finalized one
  EXPECT_EQ(speaker.popLast(), std::nullopt);

  speaker.append(DiarizerSegment(3, 0, 2, true, 0.1f));
  speaker.append(DiarizerSegment(3, 4, 7, false, 0.1f));
  EXPECT_EQ(speaker.numSpeechFrames(), 5);
  EXPECT_EQ(speaker.popLastIf([](const DiarizerSegment&) { return false; }), std::nullopt);
  EXPECT_THROW(speaker.popLastIf([](const DiarizerSegment&) -> bool { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(speaker.segmentCount(), 2);
  EXPECT_EQ(speaker.popLast(true), DiarizerSegment(3, 0, 2, true, 0.1f));
  EXPECT_EQ(speaker.popLastIf([](const DiarizerSegment& s) { return s.startFrame == 4; }),
            DiarizerSegment(3, 4, 7, false, 0.1f));
  EXPECT_FALSE(speaker.hasSegments());

  speaker.append(DiarizerSegment(3, 1, 2, false, 0.1f));
  const DiarizerSpeaker::Snapshot snapshot = speaker.takeSnapshot();
  speaker.rename("Bo");
  speaker.reassign(1);
  speaker.finalize();
  EXPECT_EQ(speaker.finalizedSegmentCount(), 1);
  EXPECT_FALSE(speaker.finalizedSegments()[0].isFinalized);  // moved, flag kept
  speaker.rollback(snapshot, true);
  EXPECT_EQ(speaker.name(), "Bo");
  EXPECT_EQ(speaker.index(), 3);
  EXPECT_EQ(speaker.tentativeSegmentCount(), 1);
  EXPECT_EQ(speaker.finalizedSegmentCount(), 0);
  speaker.rollback(snapshot, false);
  EXPECT_EQ(speaker.name(), "Ana");

  const DiarizerSpeaker copy(snapshot);
  EXPECT_NE(copy.id(), speaker.id());
  EXPECT_EQ(copy.name(), "Ana");
}

TEST(DiarizerTimelineErrorTest, Texts) {
  const auto e = DiarizerTimelineError::misalignedFinalizedPredictions(7, 2);
  EXPECT_STREQ(e.what(), "The number of finalized predictions (7) isn't a multiple of the speaker count (2).");
  EXPECT_STREQ(DiarizerTimelineError::misalignedTentativePredictions(5, 4).what(),
               "The number of tentative predictions (5) isn't a multiple of the speaker count (4).");
}

TEST(SortformerDefaultsTest, ConfigDefaultsMatchTheModelFrame) {
  const SortformerConfig c;
  EXPECT_EQ(c.chunkLen, 6);
  EXPECT_EQ(c.chunkLeftContext, 1);
  EXPECT_EQ(c.chunkRightContext, 7);
  EXPECT_EQ(c.fifoLen, 40);
  EXPECT_EQ(c.spkcacheLen, 188);
  EXPECT_EQ(c.spkcacheUpdatePeriod, 31);
  EXPECT_EQ(c.spkcacheSilFramesPerSpk, 3);
  EXPECT_EQ(c.silenceThreshold, 0.2f);
  EXPECT_EQ(c.predScoreThreshold, 0.25f);
  EXPECT_EQ(c.scoresBoostLatest, 0.05f);
  EXPECT_EQ(c.strongBoostRate, 0.75f);
  EXPECT_EQ(c.weakBoostRate, 1.5f);
  EXPECT_EQ(c.minPosScoresRate, 0.5f);
  EXPECT_EQ(c.maxIndex, 99999);
  // One model frame of the Sortformer diarizers is the timeline's default frame.
  EXPECT_EQ(static_cast<float>(c.subsamplingFactor * c.melStride) / static_cast<float>(c.sampleRate),
            DiarizerTimelineConfig::sortformerDefault().frameDurationSeconds);
  EXPECT_EQ(DiarizerTimelineConfig::sortformerDefault().numSpeakers, c.numSpeakers);
}

}  // namespace diarizer_types_test
}  // namespace
}  // namespace sonveil
