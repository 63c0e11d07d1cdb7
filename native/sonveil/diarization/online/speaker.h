#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sonveil/diarization/online/uuid.h"

namespace sonveil {

// Single-precision vector arithmetic shared by the speaker records and rules.
float embeddingSumOfSquares(std::span<const float> values);
float embeddingDot(std::span<const float> a, std::span<const float> b);
// Divided by the L2 norm, or multiplied by 1e12 when the norm is at most 1e-12 (a zero vector
// stays zero); an empty sequence comes back empty.
std::vector<float> guardedL2Normalized(std::span<const float> values);
// Guarded-normalized element-wise mean of the sequences as long as the first one (others are
// skipped); none when there are none or the first is empty.
std::optional<std::vector<float>> normalizedMeanEmbedding(std::span<const std::span<const float>> embeddings);

// One stored segment embedding; immutable.
class RawEmbedding {
 public:
  // Stores the embedding L2-normalized (guarded).
  RawEmbedding(Uuid segmentId, std::span<const float> embedding, WallClockTime timestamp);

  const Uuid& segmentId() const { return segmentId_; }
  const std::vector<float>& embedding() const { return embedding_; }
  WallClockTime timestamp() const { return timestamp_; }

  // {"segmentId", "embedding", "timestamp"}. Reading stores the values exactly as found and
  // throws the JSON library's error for a missing key or a value of the wrong type.
  nlohmann::ordered_json toJson() const;
  static RawEmbedding fromJson(const nlohmann::json& json);

 private:
  struct AsStored {};
  RawEmbedding(AsStored, Uuid segmentId, std::vector<float> embedding, WallClockTime timestamp);

  Uuid segmentId_;
  std::vector<float> embedding_;
  WallClockTime timestamp_;
};

struct SendableSpeaker;

// One known speaker of the speaker database: a main embedding derived from a history of at most
// 50 segment embeddings (more only when read that way), speech time and bookkeeping. A value:
// copies are independent. Equality and hashing use the id alone.
class Speaker {
 public:
  static constexpr std::size_t maxRawEmbeddings = 50;

  // Absent id: a random UUID text; absent name: the id; absent times: one "now" for both.
  // The embedding is stored L2-normalized (guarded).
  explicit Speaker(std::optional<std::string> id = std::nullopt, std::optional<std::string> name = std::nullopt,
                   std::span<const float> currentEmbedding = {}, float duration = 0,
                   std::optional<WallClockTime> createdAt = std::nullopt,
                   std::optional<WallClockTime> updatedAt = std::nullopt, bool isPermanent = false);

  const std::string& id() const { return id_; }

  std::string name;
  std::vector<float> currentEmbedding;
  float duration = 0;
  WallClockTime createdAt;
  WallClockTime updatedAt;
  int64_t updateCount = 1;
  std::vector<RawEmbedding> rawEmbeddings;
  bool isPermanent = false;

  // Appends one history entry (dropping the one at position 0 when 50 or more are held) and
  // recomputes the main embedding; an embedding with a sum of squares of 0.01 or less changes
  // nothing.
  void addRawEmbedding(const RawEmbedding& rawEmbedding);
  // The first entry of that segment, removed; the main embedding recomputed from the rest.
  std::optional<RawEmbedding> removeRawEmbedding(const Uuid& segmentId);
  // Normalized mean of the history entries as long as the first one; nothing for an empty
  // history or an empty first entry.
  void recalculateMainEmbedding();
  // Adds the embedding to the history, then moves the recomputed main embedding towards it:
  // main × alpha + embedding × (1 − alpha), normalized; adds the duration and counts an update.
  void updateMainEmbedding(float duration, std::span<const float> embedding, const Uuid& segmentId, float alpha);
  // Absorbs the other record's history (the 50 newest when both hold more), duration and update
  // count; keeps this id, creation time and permanence; takes `keepName` when given.
  void mergeWith(const Speaker& other, const std::optional<std::string>& keepName = std::nullopt);

  SendableSpeaker toSendable() const;

  // The nine fields in declaration order; reading needs all nine (see RawEmbedding).
  nlohmann::ordered_json toJson() const;
  static Speaker fromJson(const nlohmann::json& json);

  bool operator==(const Speaker& other) const { return id_ == other.id_; }

 private:
  std::string id_;
};

// An immutable snapshot of a speaker with a numeric id.
struct SendableSpeaker {
  // The id read as a decimal int64 (optional sign, digits only, in range), else a non-negative
  // hash of the id text.
  explicit SendableSpeaker(const Speaker& speaker);
  SendableSpeaker(int64_t id, std::string name, float duration, std::vector<float> mainEmbedding,
                  WallClockTime createdAt, WallClockTime updatedAt);

  int64_t id;
  std::string name;
  float duration;
  std::vector<float> mainEmbedding;
  WallClockTime createdAt;
  WallClockTime updatedAt;

  // The name, or "Speaker #" + id when the name is empty.
  std::string label() const;

  bool operator==(const SendableSpeaker& other) const { return id == other.id && name == other.name; }
};

// How a list of known speakers is loaded into the speaker database.
enum class SpeakerInitializationMode { reset, merge, overwrite, skip };

// The decimal value of a text that is an optional sign followed by ASCII digits and fits in int64.
std::optional<int64_t> numericSpeakerId(std::string_view id);

}  // namespace sonveil

template <>
struct std::hash<sonveil::Speaker> {
  std::size_t operator()(const sonveil::Speaker& speaker) const noexcept {
    return std::hash<std::string>{}(speaker.id());
  }
};

template <>
struct std::hash<sonveil::SendableSpeaker> {
  std::size_t operator()(const sonveil::SendableSpeaker& speaker) const noexcept {
    return std::hash<int64_t>{}(speaker.id);
  }
};
