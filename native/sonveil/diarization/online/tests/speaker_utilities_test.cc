#include "sonveil/diarization/online/speaker_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "online_test_support.h"

namespace sonveil {
namespace {
namespace speaker_utilities_test {

using testing::filled;
using testing::LogCapture;
using testing::voice;
using Lines = std::vector<std::string>;
using U = SpeakerUtilities;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SpeakerUtilities, CosineDistance) {
  struct Case {
    const char* name;
    std::vector<float> a, b;
    float expected;
    Lines log;
  };
  const std::vector<float> v = {1, 2, 3};
  const float tenth = 0.1f;
  const std::vector<Case> cases = {
      {"self", v, v, 0, {}},
      {"negation", v, {-1, -2, -3}, 2, {}},
      {"lengths 3 and 4", v, {1, 2, 3, 4}, kInf, {"error Invalid embeddings: a.count=3, b.count=4"}},
      {"empty", {}, {}, kInf, {"error Invalid embeddings: a.count=0, b.count=0"}},
      {"zero magnitude", {0, 0}, {1, 0}, kInf, {"error Zero magnitude embedding detected"}},
      // Norm 10 and a scaled copy: the full formula.
      {"norm 10, scaled copy", {6, 8}, {0.6f, 0.8f}, 0, {}},
      // Both within 0.001 of unit length: the raw dot product, here 0.99975 × 1 (not 1 after
      // dividing by the norms).
      {"unit-length shortcut", {std::sqrt(0.9995f), 0}, {1, 0}, 1 - std::sqrt(0.9995f), {}},
      {"orthogonal", {1, 0}, {0, tenth}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log("SpeakerUtilities");
    const float d = U::cosineDistance(c.a, c.b);
    if (std::isinf(c.expected)) {
      EXPECT_EQ(d, c.expected);
    } else {
      EXPECT_NEAR(d, c.expected, 1e-6);
    }
    EXPECT_EQ(log.lines(), c.log);
  }
}

TEST(SpeakerUtilities, ValidateEmbedding) {
  struct Case {
    const char* name;
    std::vector<float> embedding;
    bool valid;
    Lines log;
  };
  std::vector<float> withInfinity = voice(0);
  withInfinity[3] = kInf;
  std::vector<float> withNaN = voice(0);
  withNaN[3] = std::nanf("");
  const std::vector<Case> cases = {
      {"normal", voice(0), true, {}},
      {"empty", {}, false, {"error Empty embedding"}},
      {"norm exactly 0.1", {0.1f}, false, {"error Low magnitude embedding: 0.1"}},
      {"infinity", withInfinity, false, {"error Embedding contains NaN or Inf"}},
      {"not a number", withNaN, false, {"error Low magnitude embedding: nan"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log("SpeakerUtilities");
    EXPECT_EQ(U::validateEmbedding(c.embedding, 0.1f), c.valid);
    EXPECT_EQ(log.lines(), c.log);
  }
}

TEST(SpeakerUtilities, AssignmentRules) {
  struct Case {
    float distance, duration;
    bool assign, update;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {0.1f, 0.5f, true, false, "Very high confidence match"},
      {0.1f, 4.0f, true, true, "Very high confidence match"},
      {0.5f, 0.5f, false, false, "Duration too short"},
      {0.7f, 10.0f, false, false, "Distance too far"},
      {0.5f, 5.0f, true, false, "Sufficient confidence and duration"},
      {0.4f, 5.0f, true, true, "Sufficient confidence and duration"},
      {0.4f, 2.0f, true, false, "Sufficient confidence and duration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " / " + std::to_string(c.duration));
    const auto decision = U::shouldAssignSpeaker(c.distance, c.duration, U::AssignmentConfig::macOS());
    EXPECT_EQ(decision.shouldAssign, c.assign);
    EXPECT_EQ(decision.shouldUpdate, c.update);
    EXPECT_EQ(decision.reason, c.reason);
    EXPECT_FLOAT_EQ(decision.confidence, 1 - c.distance);
  }
  EXPECT_FALSE(U::shouldAssignSpeaker(0.6f, 5.0f, U::AssignmentConfig::iOS()).shouldAssign);
}

TEST(SpeakerUtilities, ClosestSpeakerAndCreation) {
  const std::vector<Speaker> candidates = {Speaker("a", std::nullopt, voice(1)), Speaker("b", std::nullopt, voice(0)),
                                           Speaker("c", std::nullopt, voice(0)), Speaker("d")};
  const auto closest = U::findClosestSpeaker(voice(0), candidates);
  ASSERT_TRUE(closest.speaker.has_value());
  EXPECT_EQ(closest.speaker->id(), "b") << "the first of equal distances";
  EXPECT_FLOAT_EQ(closest.distance, 0);
  const auto none = U::findClosestSpeaker(voice(0), {Speaker("d")});
  EXPECT_FALSE(none.speaker.has_value());
  EXPECT_EQ(none.distance, kInf);

  LogCapture log("SpeakerUtilities");
  EXPECT_FALSE(U::createSpeaker("9", std::nullopt, 3.9f, voice(0), U::AssignmentConfig::macOS()).has_value());
  EXPECT_EQ(log.lines(), Lines{"error Failed to create speaker: Duration 3.9 < minimum 4.0"});
  EXPECT_EQ(U::validateSpeakerCreation("9", std::nullopt, 5, {}, U::AssignmentConfig::macOS()).failureReason,
            "Invalid embedding: failed quality checks");
  const auto created = U::createSpeaker("9", std::nullopt, 4.0f, voice(0, 3.0f), U::AssignmentConfig::macOS());
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->name, "Speaker 9");
  EXPECT_EQ(created->currentEmbedding, voice(0));
  EXPECT_FALSE(created->isPermanent);
}

TEST(SpeakerUtilities, HistoryArithmetic) {
  std::vector<RawEmbedding> sixty;
  for (int i = 0; i < 60; ++i) sixty.emplace_back(Uuid::random(), voice(0), WallClockTime{double(i)});
  auto added = U::addRawEmbedding(sixty, Uuid::random(), voice(1, 2.0f), WallClockTime{99}, 50);
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(added->updated.size(), 60u);
  EXPECT_EQ(added->updated.front().timestamp(), WallClockTime{1});
  EXPECT_EQ(added->updated.back().embedding(), voice(1));
  EXPECT_TRUE(added->shouldRecalculate);

  // Refusals: an embedding that fails validation, and a capacity with possibly nothing to drop.
  const Uuid segment = Uuid::fromString("00000000-0000-4000-8000-000000000001").value();
  for (const auto& [embedding, capacity] : std::vector<std::pair<std::vector<float>, int>>{{filled(4, 0.01f), 50},
                                                                                        {voice(0), 0}}) {
    LogCapture log("SpeakerUtilities");
    EXPECT_FALSE(U::addRawEmbedding({}, segment, embedding, WallClockTime{1}, capacity).has_value());
    const Lines lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "error Invalid embedding for segment 00000000-0000-4000-8000-000000000001");
  }

  const std::vector<RawEmbedding> one = {RawEmbedding(segment, voice(0), WallClockTime{1})};
  const auto removal = U::removeRawEmbedding(one, segment);
  EXPECT_TRUE(removal.updated.empty());
  EXPECT_TRUE(removal.removed.has_value());
  EXPECT_FALSE(removal.shouldRecalculate);
  EXPECT_FALSE(U::removeRawEmbedding(one, Uuid::random()).removed.has_value());

  // 30 + 30 with capacity 50: the 50 newest, newest first, and their mean.
  std::vector<RawEmbedding> first, second;
  for (int i = 0; i < 30; ++i) first.emplace_back(Uuid::random(), voice(0), WallClockTime{2.0 * i});
  for (int i = 0; i < 30; ++i) second.emplace_back(Uuid::random(), voice(1), WallClockTime{2.0 * i + 1});
  const auto merged = U::mergeSpeakers(first, 1.5f, second, 2.5f, 50);
  ASSERT_EQ(merged.mergedRaw.size(), 50u);
  EXPECT_EQ(merged.mergedRaw.front().timestamp(), WallClockTime{59});
  EXPECT_EQ(merged.mergedRaw.back().timestamp(), WallClockTime{10});
  EXPECT_EQ(merged.mergedDuration, 4.0f);
  ASSERT_TRUE(merged.newMainEmbedding.has_value());
  EXPECT_NEAR((*merged.newMainEmbedding)[0], (*merged.newMainEmbedding)[1], 1e-6) << "25 of each voice";
}

TEST(SpeakerUtilities, EmbeddingUpdates) {
  const auto mixed = U::updateEmbedding(voice(0, 5.0f), voice(1, 2.0f), 0.75f);
  ASSERT_TRUE(mixed.has_value());
  EXPECT_NEAR((*mixed)[0], 0.75 / std::sqrt(0.75 * 0.75 + 0.25 * 0.25), 1e-6);
  LogCapture log("SpeakerUtilities");
  EXPECT_FALSE(U::updateEmbedding({}, voice(1), 0.5f).has_value());
  EXPECT_EQ(log.lines(), Lines{"error Invalid embeddings for update"});

  const Uuid segment = Uuid::random();
  EXPECT_FALSE(U::updateSpeakerWithSegment(voice(0), {}, 1, 0.5f, voice(1), segment, 0.9f, 1.0f).has_value());
  const auto update = U::updateSpeakerWithSegment(std::vector<float>{1, 0}, {}, 1, 2.0f, voice(1, 4.0f), segment, 0.9f, 1.0f);
  ASSERT_TRUE(update.has_value());
  EXPECT_FALSE(update->updatedMainEmbedding.has_value()) << "main embedding of another length";
  ASSERT_EQ(update->updatedRawEmbeddings.size(), 1u);
  EXPECT_EQ(update->updatedRawEmbeddings[0].embedding(), voice(1));
  EXPECT_EQ(update->updatedDuration, 3.0f);
  EXPECT_FALSE(update->shouldRecalculate);

  EXPECT_FALSE(U::averageEmbeddings({}).has_value());
  EXPECT_FALSE(U::averageEmbeddings({{}, {1}}).has_value());
  EXPECT_EQ(*U::averageEmbeddings({{2, 0}, {1, 1, 1}, {0, 2}}), guardedL2Normalized(std::vector<float>{1, 1}));
}

}  // namespace speaker_utilities_test
}  // namespace
}  // namespace sonveil
