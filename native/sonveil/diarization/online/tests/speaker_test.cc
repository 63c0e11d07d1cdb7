#include "sonveil/diarization/online/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "online_test_support.h"

namespace sonveil {
namespace {
namespace speaker_test {

using testing::filled;
using testing::voice;

RawEmbedding rawAt(double time, std::vector<float> embedding = voice(0)) {
  return RawEmbedding(Uuid::random(), embedding, WallClockTime{time});
}

std::vector<double> times(const Speaker& speaker) {
  std::vector<double> out;
  for (const auto& raw : speaker.rawEmbeddings) out.push_back(raw.timestamp().secondsSince1970);
  return out;
}

TEST(SpeakerRecord, GuardedNormalization) {
  struct Case {
    const char* name;
    std::vector<float> input;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"zero vector stays zero", {0, 0, 0}, {0, 0, 0}},
      {"3-4-5", {3, 4}, {0.6f, 0.8f}},
      {"norm exactly 1e-12", {1e-12f}, {1e-12f * 1e12f}},
      {"below the guard: scaled, not unit length", {3e-20f, 4e-20f}, {3e-20f * 1e12f, 4e-20f * 1e12f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = guardedL2Normalized(c.input);
    ASSERT_EQ(result.size(), c.expected.size());
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_FLOAT_EQ(result[i], c.expected[i]);
  }
}

TEST(SpeakerRecord, Construction) {
  const Speaker anonymous(std::nullopt, std::nullopt, std::vector<float>{0, 2});
  EXPECT_TRUE(Uuid::fromString(anonymous.id()).has_value());
  EXPECT_EQ(Uuid::fromString(anonymous.id())->uuidString(), anonymous.id()) << "upper case";
  EXPECT_EQ(anonymous.name, anonymous.id());
  EXPECT_EQ(anonymous.createdAt, anonymous.updatedAt);
  EXPECT_EQ(anonymous.currentEmbedding, (std::vector<float>{0, 1}));
  EXPECT_EQ(anonymous.updateCount, 1);
  EXPECT_TRUE(anonymous.rawEmbeddings.empty());
  EXPECT_FALSE(anonymous.isPermanent);

  // Equality and hashing by id alone.
  Speaker a("7", "Ann", voice(0), 3), b("7", "Bob", voice(1), 9);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Speaker>{}(a), std::hash<Speaker>{}(b));
  EXPECT_FALSE(a == Speaker("8"));
}

TEST(SpeakerRecord, HistoryCapAndQualityGate) {
  struct Case {
    std::size_t before;
    std::size_t after;
  };
  for (const Case& c : std::vector<Case>{{49, 50}, {50, 50}, {60, 60}}) {
    SCOPED_TRACE(c.before);
    Speaker speaker("1");
    for (std::size_t i = 0; i < c.before; ++i) speaker.rawEmbeddings.push_back(rawAt(static_cast<double>(i)));
    speaker.addRawEmbedding(rawAt(1000));
    EXPECT_EQ(speaker.rawEmbeddings.size(), c.after);
    EXPECT_EQ(times(speaker).back(), 1000);
    // Only the entry at position 0 goes.
    EXPECT_EQ(times(speaker).front(), c.before == c.after ? 1.0 : 0.0);
  }

  // A near-zero embedding (sum of squares 0.01 or less) changes nothing at all.
  Speaker speaker("1", std::nullopt, voice(3), 0, WallClockTime{5}, WallClockTime{5});
  speaker.addRawEmbedding(RawEmbedding(Uuid::random(), std::vector<float>{}, WallClockTime{6}));
  speaker.addRawEmbedding(RawEmbedding(Uuid::random(), filled(4, 0.0f), WallClockTime{6}));
  EXPECT_TRUE(speaker.rawEmbeddings.empty());
  EXPECT_EQ(speaker.updatedAt, WallClockTime{5});
}

TEST(SpeakerRecord, MainEmbeddingFromHistory) {
  Speaker speaker("1", std::nullopt, voice(5));
  speaker.addRawEmbedding(rawAt(1, voice(0)));
  speaker.addRawEmbedding(rawAt(2, std::vector<float>{1, 1, 1}));  // another length: skipped
  speaker.addRawEmbedding(rawAt(3, voice(1)));
  const float half = 1.0f / std::sqrt(2.0f);
  EXPECT_FLOAT_EQ(speaker.currentEmbedding[0], half);
  EXPECT_FLOAT_EQ(speaker.currentEmbedding[1], half);

  // Removing: an unknown segment changes nothing; the last entry leaves the embedding as it was.
  EXPECT_FALSE(speaker.removeRawEmbedding(Uuid::random()).has_value());
  EXPECT_EQ(speaker.rawEmbeddings.size(), 3u);
  const Uuid first = speaker.rawEmbeddings[0].segmentId();
  ASSERT_TRUE(speaker.removeRawEmbedding(first).has_value());
  EXPECT_EQ(speaker.currentEmbedding.size(), 3u) << "the first entry now sets the length";
  speaker.rawEmbeddings.erase(speaker.rawEmbeddings.begin());
  const auto before = speaker.currentEmbedding;
  ASSERT_TRUE(speaker.removeRawEmbedding(speaker.rawEmbeddings[0].segmentId()).has_value());
  EXPECT_EQ(speaker.currentEmbedding, before);
}

TEST(SpeakerRecord, MovingAverageUpdate) {
  Speaker speaker("1", std::nullopt, voice(0));
  speaker.addRawEmbedding(rawAt(1, voice(0)));
  speaker.updateMainEmbedding(2.0f, voice(1, 3.0f), Uuid::random(), 0.9f);
  // History mean of axes 0 and 1, then 0.9 of it and 0.1 of axis 1, normalized.
  const float m = 1.0f / std::sqrt(2.0f);
  const float x = m * 0.9f, y = m * 0.9f + 0.1f;
  EXPECT_NEAR(speaker.currentEmbedding[0], x / std::sqrt(x * x + y * y), 1e-6);
  EXPECT_NEAR(speaker.currentEmbedding[1], y / std::sqrt(x * x + y * y), 1e-6);
  EXPECT_EQ(speaker.rawEmbeddings.size(), 2u);
  EXPECT_FLOAT_EQ(speaker.rawEmbeddings[1].embedding()[1], 1.0f) << "stored normalized";
  EXPECT_EQ(speaker.duration, 2.0f);
  EXPECT_EQ(speaker.updateCount, 2);

  // Near zero: nothing at all.
  speaker.updateMainEmbedding(5.0f, filled(256, 0.006f), Uuid::random(), 0.9f);
  EXPECT_EQ(speaker.duration, 2.0f);
  EXPECT_EQ(speaker.updateCount, 2);

  // Another length than the recomputed main embedding: appended and counted, no average.
  Speaker other("2", std::nullopt, voice(0));
  other.rawEmbeddings.push_back(rawAt(1, std::vector<float>{1, 0}));
  other.updateMainEmbedding(1.0f, voice(0), Uuid::random(), 0.9f);
  EXPECT_EQ(other.rawEmbeddings.size(), 2u);
  EXPECT_EQ(other.currentEmbedding, (std::vector<float>{1, 0}));
  EXPECT_EQ(other.duration, 1.0f);
  EXPECT_EQ(other.updateCount, 2);
}

TEST(SpeakerRecord, MergeKeepsTheNewestFifty) {
  struct Case {
    int mine, theirs;
    std::vector<double> expectedTimes;
  };
  // Mine at 0, 2, 4, …; theirs at 1, 3, 5, …
  auto evens = [](int n) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) t.push_back(2.0 * i);
    return t;
  };
  std::vector<double> newest50;
  for (int i = 59; i >= 10; --i) newest50.push_back(i);
  std::vector<double> allForty = evens(20);
  for (int i = 0; i < 20; ++i) allForty.push_back(2.0 * i + 1);
  for (const Case& c : std::vector<Case>{{30, 30, newest50}, {20, 20, allForty}}) {
    SCOPED_TRACE(c.mine);
    Speaker mine("1", "Mine", voice(0), 2, WallClockTime{0}, WallClockTime{0}, true);
    Speaker theirs("2", "Theirs", voice(1), 3);
    mine.updateCount = 4;
    theirs.updateCount = 6;
    for (int i = 0; i < c.mine; ++i) mine.rawEmbeddings.push_back(rawAt(2.0 * i));
    for (int i = 0; i < c.theirs; ++i) theirs.rawEmbeddings.push_back(rawAt(2.0 * i + 1));
    mine.mergeWith(theirs);
    EXPECT_EQ(times(mine), c.expectedTimes);
    EXPECT_EQ(mine.id(), "1");
    EXPECT_EQ(mine.name, "Mine");
    EXPECT_EQ(mine.duration, 5.0f);
    EXPECT_EQ(mine.updateCount, 10);
    EXPECT_EQ(mine.createdAt, WallClockTime{0});
    EXPECT_TRUE(mine.isPermanent);
  }
  // After a sorted merge the next add drops position 0, now the newest entry.
  Speaker mine("1"), theirs("2");
  for (int i = 0; i < 30; ++i) mine.rawEmbeddings.push_back(rawAt(2.0 * i));
  for (int i = 0; i < 30; ++i) theirs.rawEmbeddings.push_back(rawAt(2.0 * i + 1));
  mine.mergeWith(theirs, std::string("Both"));
  EXPECT_EQ(mine.name, "Both");
  mine.addRawEmbedding(rawAt(100));
  EXPECT_EQ(times(mine).front(), 58);
  EXPECT_EQ(times(mine).back(), 100);
}

TEST(SpeakerRecord, SendableSnapshot) {
  struct Case {
    std::string id;
    std::optional<int64_t> expected;  // none: a non-negative hash
  };
  const std::vector<Case> cases = {
      {"7", 7},
      {"+7", 7},
      {"-3", -3},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"Alice", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"12345678901234567890", std::nullopt},  // 20 digits: beyond int64
      {"1 2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SendableSpeaker snapshot = Speaker(c.id, "N", voice(0), 1.5f).toSendable();
    if (c.expected) {
      EXPECT_EQ(snapshot.id, *c.expected);
    } else {
      EXPECT_GE(snapshot.id, 0);
    }
    EXPECT_EQ(snapshot.name, "N");
    EXPECT_EQ(snapshot.duration, 1.5f);
    EXPECT_EQ(snapshot.mainEmbedding, voice(0));
  }
  const SendableSpeaker unnamed(12, "", 0, {}, {}, {});
  const SendableSpeaker named(12, "Dana", 0, {}, {}, {});
  EXPECT_EQ(unnamed.label(), "Speaker #12");
  EXPECT_EQ(named.label(), "Dana");
  EXPECT_FALSE(unnamed == named);
  EXPECT_EQ(std::hash<SendableSpeaker>{}(unnamed), std::hash<SendableSpeaker>{}(named));
}

TEST(SpeakerRecord, JsonRoundTripAndStrictReading) {
  Speaker speaker("5", "Eve", voice(2), 12.5f, WallClockTime{1700000000.123456}, WallClockTime{1700000100.654321},
                  true);
  speaker.updateCount = 7;
  speaker.rawEmbeddings.push_back(rawAt(1700000050.25, voice(3)));
  speaker.rawEmbeddings.push_back(rawAt(1700000060.5, voice(4)));
  const auto json = speaker.toJson();
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "currentEmbedding", "duration", "createdAt", "updatedAt",
                                            "updateCount", "rawEmbeddings", "isPermanent"}));
  std::vector<std::string> rawKeys;
  for (const auto& item : json["rawEmbeddings"][0].items()) rawKeys.push_back(item.key());
  EXPECT_EQ(rawKeys, (std::vector<std::string>{"segmentId", "embedding", "timestamp"}));

  const Speaker back = Speaker::fromJson(nlohmann::json::parse(json.dump()));
  EXPECT_EQ(back.id(), "5");
  EXPECT_EQ(back.name, "Eve");
  EXPECT_EQ(back.currentEmbedding, speaker.currentEmbedding);
  EXPECT_EQ(back.duration, 12.5f);
  EXPECT_EQ(back.createdAt, speaker.createdAt);
  EXPECT_EQ(back.updatedAt, speaker.updatedAt);
  EXPECT_EQ(back.updateCount, 7);
  EXPECT_TRUE(back.isPermanent);
  ASSERT_EQ(back.rawEmbeddings.size(), 2u);
  EXPECT_EQ(back.rawEmbeddings[1].segmentId(), speaker.rawEmbeddings[1].segmentId());
  EXPECT_EQ(back.rawEmbeddings[1].timestamp(), speaker.rawEmbeddings[1].timestamp());

  // Values as found: no normalization, no cap, lower-case UUIDs read as the same UUID.
  auto raw = nlohmann::json::parse(json.dump());
  raw["currentEmbedding"] = {3, 4};
  raw["rawEmbeddings"][0]["segmentId"] = "0a1b2c3d-0000-4000-8000-00000000abcd";
  raw["rawEmbeddings"][0]["embedding"] = {0, 5};
  const Speaker asFound = Speaker::fromJson(raw);
  EXPECT_EQ(asFound.currentEmbedding, (std::vector<float>{3, 4}));
  EXPECT_EQ(asFound.rawEmbeddings[0].embedding(), (std::vector<float>{0, 5}));
  EXPECT_EQ(asFound.rawEmbeddings[0].segmentId().uuidString(), "0A1B2C3D-0000-4000-8000-00000000ABCD");

  struct Broken {
    const char* name;
    std::function<void(nlohmann::json&)> change;
  };
  const std::vector<Broken> broken = {
      {"missing isPermanent", [](nlohmann::json& j) { j.erase("isPermanent"); }},
      {"missing raw timestamp", [](nlohmann::json& j) { j["rawEmbeddings"][0].erase("timestamp"); }},
      {"id as a number", [](nlohmann::json& j) { j["id"] = 5; }},
      {"duration as text", [](nlohmann::json& j) { j["duration"] = "12.5"; }},
      {"boolean in an embedding", [](nlohmann::json& j) { j["currentEmbedding"][0] = true; }},
      {"fractional update count", [](nlohmann::json& j) { j["updateCount"] = 7.5; }},
      {"isPermanent as 1", [](nlohmann::json& j) { j["isPermanent"] = 1; }},
      {"segment id not a UUID", [](nlohmann::json& j) { j["rawEmbeddings"][0]["segmentId"] = "segment-1"; }},
      {"date as text", [](nlohmann::json& j) { j["createdAt"] = "2023-11-14"; }},
      {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
      // Beyond float range: no float value to convert to.
      {"huge duration", [](nlohmann::json& j) { j["duration"] = 1e300; }},
      {"huge embedding value", [](nlohmann::json& j) { j["rawEmbeddings"][0]["embedding"][0] = -1e39; }},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.name);
    auto changed = nlohmann::json::parse(json.dump());
    b.change(changed);
    EXPECT_THROW(Speaker::fromJson(changed), nlohmann::json::exception);
  }
}

}  // namespace speaker_test
}  // namespace
}  // namespace sonveil
