#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/diarizer_timeline.h"

namespace sonveil {
namespace {
namespace diarizer_timeline_slots_test {

DiarizerTimelineConfig fourSlots() { return DiarizerTimelineConfig::defaults(4, 0.08f); }

std::vector<float> rows(std::initializer_list<std::array<float, 4>> frames) {
  std::vector<float> out;
  for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

TEST(DiarizerTimelineSlotsTest, UpsertByNameChoosesSlots) {
  DiarizerTimeline timeline(fourSlots());
  EXPECT_EQ(timeline.upsertSpeaker(std::string("a"), std::nullopt)->index(), 0);
  EXPECT_EQ(timeline.upsertSpeaker(std::string("b"), std::nullopt)->index(), 1);
  timeline.removeSpeaker(1, false);
  timeline.upsertSpeaker(std::string("c"), 2);
  EXPECT_EQ(timeline.upsertSpeaker(std::nullopt, std::nullopt)->index(), 1);  // the gap
  EXPECT_EQ(timeline.upsertSpeaker(std::nullopt, std::nullopt)->index(), 3);
  EXPECT_EQ(timeline.upsertSpeaker(std::string("full"), std::nullopt), nullptr);
  EXPECT_EQ(timeline.upsertSpeaker(std::string("x"), 4), nullptr);
  EXPECT_EQ(timeline.upsertSpeaker(std::string("x"), -1), nullptr);

  // An occupied slot keeps its speaker; an absent name clears it.
  timeline.rebuild(rows({{0.1f, 0.1f, 0.9f, 0.1f}}), {}, true, true);
  const DiarizerSpeakerPtr c = timeline.speakers().at(2);
  EXPECT_EQ(timeline.upsertSpeaker(std::nullopt, 2), c);
  EXPECT_EQ(c->name(), std::nullopt);
  EXPECT_TRUE(c->hasSegments());
}

TEST(DiarizerTimelineSlotsTest, SnapshotAndRollback) {
  for (bool keeping : {false, true}) {
    SCOPED_TRACE(keeping);
    DiarizerTimeline timeline(fourSlots());
    timeline.addPredictions(rows({{0.9f, 0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.1f}}), {});
    const DiarizerSpeakerPtr zero = timeline.speakers().at(0);
    zero->rename("Ana");
    const auto snapshot = timeline.takeSnapshot();
    zero->rename("Bo");
    timeline.addPredictions(rows({{0.1f, 0.9f, 0.1f, 0.1f}, {0.9f, 0.1f, 0.1f, 0.1f}}), {});
    ASSERT_EQ(timeline.speakers().size(), 2u);

    timeline.rollback(snapshot, keeping);
    EXPECT_EQ(timeline.numFinalizedFrames(), 2);
    EXPECT_EQ(timeline.finalizedPredictions(), snapshot.finalizedPredictions);
    EXPECT_EQ(timeline.speakers().at(0), zero);  // same object
    EXPECT_EQ(zero->finalizedSegmentCount(), 1);
    EXPECT_EQ(zero->name(), keeping ? "Bo" : "Ana");
    EXPECT_EQ(timeline.speakers().count(1), keeping ? 1u : 0u);
    if (keeping) {
      EXPECT_TRUE(timeline.speakers().at(1)->hasSegments());
    }
  }
}

TEST(DiarizerTimelineSlotsTest, Resets) {
  DiarizerTimeline timeline(fourSlots());
  timeline.addPredictions(rows({{0.9f, 0.9f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.1f}}), {});
  timeline.speakers().at(1)->rename("named");
  const std::string id = timeline.speakers().at(1)->id();

  timeline.resetKeepingSpeakersWhere([](const DiarizerSpeaker& s) { return s.name().has_value(); });
  ASSERT_EQ(timeline.speakers().size(), 1u);
  EXPECT_EQ(timeline.speakers().at(1)->id(), id);
  EXPECT_FALSE(timeline.hasSegments());
  EXPECT_EQ(timeline.numFinalizedFrames(), 0);

  timeline.addPredictions(rows({{0.9f, 0.9f, 0.1f, 0.1f}}), {});
  timeline.reset(true);
  EXPECT_EQ(timeline.speakers().size(), 2u);
  EXPECT_EQ(timeline.speakers().at(1)->name(), "named");
  EXPECT_FALSE(timeline.hasSegments());
  EXPECT_TRUE(timeline.finalizedPredictions().empty());
  timeline.reset(false);
  EXPECT_TRUE(timeline.speakers().empty());
}

TEST(DiarizerTimelineSlotsTest, RebuildCompleteLeavesNoTentativeRows) {
  DiarizerTimeline timeline(fourSlots());
  const auto update = timeline.rebuild(rows({{0.9f, 0.1f, 0.1f, 0.1f}}), rows({{0.9f, 0.1f, 0.1f, 0.9f}}), false, true);
  EXPECT_EQ(update.chunkResult.startFrame, 0);
  EXPECT_EQ(update.chunkResult.finalizedFrameCount, 1);
  EXPECT_EQ(update.chunkResult.tentativeFrameCount, 1);
  ASSERT_EQ(update.tentativeSegments.size(), 2u);  // slot 0 (0-2) and slot 3 (1-2)
  EXPECT_EQ(timeline.numTentativeFrames(), 0);
  EXPECT_EQ(timeline.numFinalizedFrames(), 2);
  for (const auto& [slot, speaker] : timeline.speakers()) EXPECT_EQ(speaker->tentativeSegmentCount(), 0);
  EXPECT_EQ(timeline.speakers().at(0)->finalizedSegments()[0].endFrame, 2);

  const auto built = DiarizerTimeline::fromAllPredictions(rows({{0.9f, 0.1f, 0.1f, 0.1f}}), fourSlots(), false);
  EXPECT_EQ(built->speakers().at(0)->tentativeSegmentCount(), 1);
  EXPECT_THROW(DiarizerTimeline::fromAllPredictions({0.1f}, fourSlots(), false), DiarizerTimelineError);
}

TEST(DiarizerTimelineSlotsTest, ConstructionFromSnapshot) {
  DiarizerTimeline source(fourSlots());
  source.addPredictions(rows({{0.9f, 0.1f, 0.1f, 0.1f}}), {});
  source.speakers().at(0)->rename("Ana");
  const auto snapshot = source.takeSnapshot();

  auto noStore = fourSlots();
  noStore.storeSegments = false;
  const DiarizerTimeline bare(snapshot, noStore);
  EXPECT_TRUE(bare.speakers().empty());
  EXPECT_EQ(bare.numFinalizedFrames(), 1);

  DiarizerTimeline copy(DiarizerTimeline::ConfiguredSnapshot{fourSlots(), snapshot});
  const auto speaker = copy.speakers().at(0);
  EXPECT_NE(speaker->id(), source.speakers().at(0)->id());
  EXPECT_EQ(speaker->name(), "Ana");
  // The copy continues the open run exactly as the source does.
  const auto a = source.addPredictions(rows({{0.1f, 0.1f, 0.1f, 0.1f}}), {});
  const auto b = copy.addPredictions(rows({{0.1f, 0.1f, 0.1f, 0.1f}}), {});
  EXPECT_EQ(a.finalizedSegments, b.finalizedSegments);
  EXPECT_EQ(b.finalizedSegments.size(), 1u);
}

TEST(DiarizerTimelineSlotsTest, RemoveAndTransfer) {
  DiarizerTimeline empty(fourSlots());
  EXPECT_EQ(empty.removeSpeaker(2, true), nullptr);
  EXPECT_EQ(empty.removeSpeaker(4, true), nullptr);

  for (std::int64_t segmentStart : {40, 38}) {
    SCOPED_TRACE(segmentStart);
    DiarizerTimeline timeline(fourSlots());
    std::vector<float> frames;
    for (int f = 0; f < 41; ++f) {
      const float slot1 = f == 40 ? 0.9f : 0.1f;
      frames.insert(frames.end(), {0.1f, slot1, 0.1f, 0.1f});
    }
    timeline.addPredictions(frames, {});  // slot 1 speaking since frame 40
    const DiarizerSpeakerPtr old = timeline.speakers().at(1);
    ASSERT_EQ(old->tentativeSegmentCount(), 1);
    if (segmentStart == 38) {
      old->setTentativeSegments({DiarizerSegment(1, 38, 41, false, 0.08f)});
    }
    auto fresh = std::make_shared<DiarizerSpeaker>(0, std::string("new"));
    EXPECT_EQ(timeline.upsertSpeaker(fresh, 1, true), fresh);
    EXPECT_EQ(fresh->index(), 1);
    EXPECT_EQ(timeline.speakers().at(1), fresh);
    EXPECT_EQ(fresh->tentativeSegmentCount(), segmentStart == 40 ? 1 : 0);
    EXPECT_EQ(old->tentativeSegmentCount(), segmentStart == 40 ? 0 : 1);
    // The run goes on under the new speaker.
    timeline.addPredictions(rows({{0.1f, 0.1f, 0.1f, 0.1f}}), {});
    EXPECT_EQ(fresh->finalizedSegments().back().startFrame, 40);
  }
}

}  // namespace diarizer_timeline_slots_test
}  // namespace
}  // namespace sonveil
