#include "sonveil/diarization/online/speaker_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "online_test_support.h"
#include "sonveil/diarization/online/speaker_utilities.h"

namespace sonveil {
namespace {
namespace speaker_manager_test {

using testing::between;
using testing::LogCapture;
using testing::voice;
using Ids = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The chunked diarizer's database with its default configuration.
SpeakerManager database() { return SpeakerManager(0.84f, 0.56f, 1.0f, 2.0f); }

Speaker known(const std::string& id, int axis, bool permanent = false, const std::string& name = "") {
  Speaker speaker(id, name.empty() ? "Known " + id : name, voice(axis), 10.0f);
  speaker.isPermanent = permanent;
  speaker.rawEmbeddings.emplace_back(Uuid::random(), voice(axis), WallClockTime{1});
  return speaker;
}

bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(SpeakerDatabase, AssignsAndCreates) {
  SpeakerManager db = database();
  LogCapture log("SpeakerManager");
  EXPECT_FALSE(db.assignSpeaker(voice(0), 0.5f).has_value());
  EXPECT_FALSE(db.assignSpeaker(std::vector<float>(255, 0.1f), 10.0f).has_value());
  const auto first = db.assignSpeaker(voice(0, 4.0f), 10.0f);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->id(), "1");
  EXPECT_EQ(first->name, "Speaker 1");
  EXPECT_EQ(first->currentEmbedding, voice(0));
  EXPECT_EQ(first->rawEmbeddings.size(), 1u);
  EXPECT_FALSE(first->isPermanent);
  EXPECT_EQ(log.lines(), (Lines{"debug Audio segment too short (0.5s) to create new speaker",
                                "error Invalid embedding size: 255",
                                "info Created new speaker 1 (distance to closest: inf)"}));

  // Another voice: a second speaker; the first voice again: the first speaker.
  EXPECT_EQ(db.assignSpeaker(voice(1), 2.0f)->id(), "2");
  EXPECT_EQ(db.assignSpeaker(voice(0), 2.0f)->id(), "1");
  EXPECT_EQ(db.speakerCount(), 2u);

  // An all-zero voice matches nobody and founds a speaker without history.
  LogCapture utilities("SpeakerUtilities");
  const auto silent = db.assignSpeaker(std::vector<float>(256, 0.0f), 5.0f);
  ASSERT_TRUE(silent.has_value());
  EXPECT_EQ(silent->id(), "3");
  EXPECT_EQ(silent->currentEmbedding, std::vector<float>(256, 0.0f));
  EXPECT_TRUE(silent->rawEmbeddings.empty());
  EXPECT_EQ(utilities.lines(), Lines(2, "error Zero magnitude embedding detected"));
}

TEST(SpeakerDatabase, ThresholdsAndUpdates) {
  SpeakerManager db = database();
  db.assignSpeaker(voice(0), 5.0f);
  // A query exactly at the assignment threshold: not assigned (strict), found (inclusive).
  const std::vector<float> query = guardedL2Normalized(between(0, 1, 1.2));
  const float atThreshold = SpeakerUtilities::cosineDistance(query, voice(0));
  SpeakerManager copy = db;
  EXPECT_EQ(copy.assignSpeaker(query, 5.0f, 1, atThreshold)->id(), "2");
  const auto found = db.findSpeaker(query, atThreshold);
  ASSERT_TRUE(found.id.has_value());
  EXPECT_EQ(*found.id, "1");
  EXPECT_FALSE(db.findSpeaker(query, atThreshold - 1e-4f).id.has_value());

  // Below the update threshold (distance 0.3): one history entry more, one update more.
  const Speaker before = *db.getSpeaker("1");
  db.assignSpeaker(between(0, 1, std::acos(0.7)), 3.0f);
  Speaker after = *db.getSpeaker("1");
  EXPECT_EQ(after.rawEmbeddings.size(), before.rawEmbeddings.size() + 1);
  EXPECT_EQ(after.updateCount, before.updateCount + 1);
  EXPECT_EQ(after.duration, 8.0f);
  EXPECT_NE(after.currentEmbedding, before.currentEmbedding);

  // Between the two thresholds (distance 0.7 from the original voice): time only.
  const Speaker middle = after;
  db.assignSpeaker(between(0, 2, std::acos(0.3)), 2.0f);
  after = *db.getSpeaker("1");
  EXPECT_EQ(after.duration, 10.0f);
  EXPECT_GE(after.updatedAt, middle.updatedAt);
  EXPECT_EQ(after.currentEmbedding, middle.currentEmbedding);
  EXPECT_EQ(after.rawEmbeddings.size(), middle.rawEmbeddings.size());
  EXPECT_EQ(after.updateCount, middle.updateCount);

  const auto matches = db.findMatchingSpeakers(voice(0), 2.0f);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].id, "1");
}

TEST(SpeakerDatabase, LoadingModes) {
  struct Case {
    SpeakerInitializationMode mode;
    bool preserve;
    std::string name1, name2;  // afterwards
    float duration2;
    Ids ids;
    std::string refusal;  // warning about speaker 1
  };
  const std::vector<Case> cases = {
      {SpeakerInitializationMode::skip, true, "Old1", "Old2", 10, {"1", "2", "3"},
       "error Speaker 1 is already initialized. Skipping new speaker."},
      {SpeakerInitializationMode::merge, true, "Old1", "New2", 20, {"1", "2", "3"},
       "error Failed to merge Speaker 1 into Speaker 1 because the existing speaker is permanent. Skipping"},
      {SpeakerInitializationMode::merge, false, "New1", "New2", 20, {"1", "2", "3"},
       "error Speaker 1 is already initialized. Merging with old speaker."},
      {SpeakerInitializationMode::overwrite, true, "Old1", "New2", 10, {"1", "2", "3"},
       "error Failed to overwrite Speaker 1 because it is permanent. Skipping"},
      {SpeakerInitializationMode::overwrite, false, "New1", "New2", 10, {"1", "2", "3"},
       "error Speaker 1 is already initialized. Overwriting old speaker."},
      // Reset keeps the permanent record 1 and drops 2, which then comes in as new.
      {SpeakerInitializationMode::reset, true, "Old1", "New2", 10, {"1", "2", "3"},
       "error Failed to overwrite Speaker 1 because it is permanent. Skipping"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.preserve ? " preserving" : ""));
    SpeakerManager db = database();
    db.upsertSpeaker(known("1", 0, true, "Old1"));
    db.upsertSpeaker(known("2", 1, false, "Old2"));
    LogCapture log("SpeakerManager");
    std::vector<Speaker> incoming = {known("1", 0, false, "New1"), known("2", 1, false, "New2"), known("3", 2)};
    incoming.emplace_back("x", std::nullopt, std::vector<float>(255, 0.1f));
    db.initializeKnownSpeakers(incoming, c.mode, c.preserve);
    EXPECT_EQ(db.speakerIds(), c.ids);
    EXPECT_EQ(db.getSpeaker("1")->name, c.name1);
    EXPECT_EQ(db.getSpeaker("2")->name, c.name2);
    EXPECT_EQ(db.getSpeaker("2")->duration, c.duration2);
    EXPECT_TRUE(db.getSpeaker("1")->isPermanent || !c.preserve);
    const Lines lines = log.lines();
    EXPECT_TRUE(contains(lines, c.refusal));
    EXPECT_TRUE(contains(lines, "error Skipping speaker x - invalid embedding size: 255"));
    EXPECT_TRUE(contains(lines, "info Initialized known speaker: 3 with 1 raw embeddings"));
    EXPECT_TRUE(contains(lines, "info Initialized with 3 known speakers, next ID will be: 4"));
  }
}

TEST(SpeakerDatabase, CountersAndTheIdMend) {
  // Ids 3, abc and 12: the next created id is 13.
  SpeakerManager db = database();
  db.initializeKnownSpeakers({known("3", 0), known("abc", 1), known("12", 2)}, SpeakerInitializationMode::skip, true);
  EXPECT_EQ(db.assignSpeaker(voice(3), 2.0f)->id(), "13");

  // An empty list lowers the counters below the records left in place; a new voice must not take
  // an existing record's id.
  SpeakerManager lowered = database();
  lowered.initializeKnownSpeakers({known("1", 0, true), known("2", 1)}, SpeakerInitializationMode::skip, true);
  lowered.initializeKnownSpeakers({}, SpeakerInitializationMode::skip, true);
  const Speaker one = *lowered.getSpeaker("1"), two = *lowered.getSpeaker("2");
  EXPECT_EQ(lowered.assignSpeaker(voice(5), 2.0f)->id(), "3");
  EXPECT_EQ(lowered.getSpeaker("1")->currentEmbedding, one.currentEmbedding);
  EXPECT_TRUE(lowered.getSpeaker("1")->isPermanent);
  EXPECT_EQ(lowered.getSpeaker("2")->currentEmbedding, two.currentEmbedding);
  EXPECT_EQ(lowered.getSpeaker("2")->name, two.name);

  // Reset keeping permanent 4 and 9: the next id is 10.
  SpeakerManager kept = database();
  for (const char* id : {"4", "9"}) kept.upsertSpeaker(known(id, std::atoi(id), true));
  for (const char* id : {"12", "abc"}) kept.upsertSpeaker(known(id, 20));
  kept.reset(true);
  EXPECT_EQ(kept.speakerIds(), (Ids{"4", "9"}));
  EXPECT_EQ(kept.assignSpeaker(voice(30), 2.0f)->id(), "10");
  kept.reset(false);
  EXPECT_EQ(kept.speakerCount(), 0u);
  EXPECT_EQ(kept.assignSpeaker(voice(30), 2.0f)->id(), "1");
}

TEST(SpeakerDatabase, Upserts) {
  SpeakerManager db = database();
  LogCapture log("SpeakerManager");
  db.upsertSpeaker("42", std::nullopt, voice(0, 3.0f), 1.0f, {}, 5, std::nullopt, std::nullopt, true);
  EXPECT_EQ(db.getSpeaker("42")->currentEmbedding, voice(0)) << "an insert normalizes";
  EXPECT_EQ(db.getSpeaker("42")->name, "42");
  EXPECT_EQ(db.getSpeaker("42")->updateCount, 5);
  db.upsertSpeaker("42", "Zed", voice(0, 3.0f), 2.0f, {}, 6, std::nullopt, WallClockTime{7}, false);
  const Speaker updated = *db.getSpeaker("42");
  EXPECT_EQ(updated.currentEmbedding, voice(0, 3.0f)) << "an update stores as given";
  EXPECT_EQ(updated.name, "Zed");
  EXPECT_TRUE(updated.isPermanent) << "false never clears permanence";
  EXPECT_EQ(updated.updatedAt, WallClockTime{7});
  EXPECT_EQ(log.lines(), (Lines{"info Inserted new speaker: 42", "info Updated existing speaker: 42"}));
  EXPECT_EQ(db.assignSpeaker(voice(1), 2.0f)->id(), "43");
  db.upsertSpeaker(known("-5", 2));
  db.upsertSpeaker(known("7", 3));
  EXPECT_EQ(db.assignSpeaker(voice(4), 2.0f)->id(), "44");
  EXPECT_EQ(db.speakerIds(), (Ids{"-5", "42", "43", "44", "7"}));
  EXPECT_EQ(db.permanentSpeakerIds(), Ids{"42"});
}

TEST(SpeakerDatabase, MergesAndRemovals) {
  SpeakerManager db = database();
  db.upsertSpeaker(known("a", 0, true));
  db.upsertSpeaker(known("b", 0));
  db.upsertSpeaker(known("c", 5));
  // The permanent record receives, whatever the walk order; the far record pairs with nobody.
  EXPECT_EQ(db.findMergeablePairs(std::nullopt, true), (std::vector<SpeakerManager::MergePair>{{"b", "a"}}));
  db.upsertSpeaker(known("d", 0, true));
  {
    LogCapture log("SpeakerManager");
    const auto pairs = db.findMergeablePairs(std::nullopt, true);
    EXPECT_EQ(pairs.size(), 2u);
    for (const auto& pair : pairs) EXPECT_EQ(pair.speakerToMerge, "b");
    const Lines lines = log.lines();
    EXPECT_TRUE(contains(lines, "info findMergeablePairs: Skipping a and d as both are permanent") ||
                contains(lines, "info findMergeablePairs: Skipping d and a as both are permanent"));
  }

  db.mergeSpeaker("a", "b", std::nullopt, true);  // a is permanent: refused
  EXPECT_TRUE(db.hasSpeaker("a"));
  db.mergeSpeaker("b", "a", std::string("Merged"), true);
  EXPECT_FALSE(db.hasSpeaker("b"));
  EXPECT_EQ(db.getSpeaker("a")->name, "Merged");
  EXPECT_EQ(db.getSpeaker("a")->duration, 20.0f);
  EXPECT_EQ(db.getSpeaker("a")->rawEmbeddings.size(), 2u);

  LogCapture log("SpeakerManager");
  db.removeSpeaker("a", true);
  db.removeSpeaker("zz", true);
  EXPECT_EQ(log.lines(), (Lines{"error Failed to remove speaker: a (Speaker is permanent)",
                                "error Failed to remove speaker: zz (Speaker not found)"}));
  db.removeSpeakers([](const Speaker& s) { return s.id() == "c"; }, true);
  EXPECT_EQ(db.speakerIds(), (Ids{"a", "d"}));
  db.removeSpeakersInactive(0.0, true);
  EXPECT_EQ(db.speakerIds(), (Ids{"a", "d"})) << "permanent records stay";
  db.upsertSpeaker(known("e", 7));
  db.removeSpeakersInactive(0.0, false);
  EXPECT_EQ(db.speakerCount(), 0u);
}

TEST(SpeakerDatabase, ReassignSegment) {
  SpeakerManager db = database();
  db.upsertSpeaker(known("1", 0));
  db.upsertSpeaker(known("2", 1));
  const Speaker source = *db.getSpeaker("1");
  const Uuid segment = source.rawEmbeddings[0].segmentId();
  LogCapture log("SpeakerManager");
  EXPECT_TRUE(db.reassignSegment(segment, "1", "2"));
  EXPECT_TRUE(db.getSpeaker("1")->rawEmbeddings.empty());
  EXPECT_EQ(db.getSpeaker("1")->currentEmbedding, source.currentEmbedding);
  ASSERT_EQ(db.getSpeaker("2")->rawEmbeddings.size(), 2u);
  EXPECT_EQ(db.getSpeaker("2")->rawEmbeddings[1].segmentId(), segment);
  EXPECT_FALSE(db.reassignSegment(segment, "1", "2"));
  EXPECT_FALSE(db.reassignSegment(segment, "1", "9"));
  EXPECT_EQ(log.lines(), (Lines{"info Reassigned segment " + segment.uuidString() + " from 1 to 2",
                                "error Segment " + segment.uuidString() + " not found in speaker 1",
                                "error One or both speakers not found: from=1, to=9"}));
}

TEST(SpeakerDatabase, GlobalStats) {
  SpeakerManager db = database();
  const auto empty = db.getGlobalSpeakerStats();
  EXPECT_EQ(empty.totalSpeakers, 0);
  Speaker a = known("1", 0), b("2", std::nullopt, voice(1), 2.0f);
  a.updateCount = 30;
  b.updateCount = 12;
  db.upsertSpeaker(a);
  db.upsertSpeaker(b);
  LogCapture log("SpeakerManager");
  const auto stats = db.getGlobalSpeakerStats();
  EXPECT_EQ(stats.totalSpeakers, 2);
  EXPECT_EQ(stats.totalDuration, 12.0f);
  EXPECT_EQ(stats.averageConfidence, 1.0f);
  EXPECT_EQ(stats.speakersWithHistory, 1);
  EXPECT_EQ(log.lines(),
            Lines{"info Global stats - Speakers: 2, Duration: 12.0s, Avg confidence: 2.10, With history: 1"});
}

}  // namespace speaker_manager_test
}  // namespace
}  // namespace sonveil
