#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sonveil/diarization/online/speaker.h"
#include "sonveil/diarization/online/uuid.h"

namespace sonveil {

// Pure functions on speaker embeddings (logging aside, category "SpeakerUtilities"): the cosine
// distance every speaker comparison uses, a quality check, the assignment rule table, speaker
// creation with validation, and value forms of the Speaker record's arithmetic for callers that
// keep their own speaker state. Nothing here throws.
struct SpeakerUtilities {
  struct AssignmentConfig {
    float maxDistanceForAssignment;
    float maxDistanceForUpdate;
    float minSpeakerDuration;  // seconds
    float minSegmentDuration;  // seconds

    static AssignmentConfig macOS() { return {0.65f, 0.45f, 4.0f, 1.0f}; }
    static AssignmentConfig iOS() { return {0.55f, 0.45f, 4.0f, 1.0f}; }
    static AssignmentConfig current() { return macOS(); }
  };

  struct AssignmentDecision {
    bool shouldAssign;
    bool shouldUpdate;
    float confidence;  // 1 − distance
    std::string reason;
  };

  struct SpeakerCreationParams {
    // Absent name: "Speaker " + id.
    SpeakerCreationParams(std::string id, std::optional<std::string> name, float duration,
                          std::vector<float> embedding, WallClockTime createdAt, WallClockTime updatedAt);
    std::string id;
    std::string name;
    float duration;
    std::vector<float> embedding;
    WallClockTime createdAt;
    WallClockTime updatedAt;
  };

  struct SpeakerCreationResult {
    std::optional<SpeakerCreationParams> success;  // set on success
    std::string failureReason;                     // set on failure
    bool succeeded() const { return success.has_value(); }
  };

  struct SpeakerUpdateResult {
    std::optional<std::vector<float>> updatedMainEmbedding;
    std::vector<RawEmbedding> updatedRawEmbeddings;
    float updatedDuration;
    bool shouldRecalculate;
  };

  struct ClosestSpeaker {
    std::optional<Speaker> speaker;
    float distance;
  };

  struct RawEmbeddingsUpdate {
    std::vector<RawEmbedding> updated;
    bool shouldRecalculate;
  };

  struct RawEmbeddingRemoval {
    std::vector<RawEmbedding> updated;
    std::optional<RawEmbedding> removed;
    bool shouldRecalculate;
  };

  struct MergedSpeakers {
    std::vector<RawEmbedding> mergedRaw;
    float mergedDuration;
    std::optional<std::vector<float>> newMainEmbedding;
  };

  // 1 − cosine similarity, in [0, 2]; +infinity (with an error or warning line) for sequences of
  // different or zero length or of zero magnitude. Unit-length inputs (sums of squares within
  // 0.001 of 1) use the plain dot product.
  static float cosineDistance(std::span<const float> a, std::span<const float> b);
  // Non-empty, magnitude above minMagnitude, all finite.
  static bool validateEmbedding(std::span<const float> embedding, float minMagnitude = 0.1f);
  static AssignmentDecision shouldAssignSpeaker(float distance, float duration, const AssignmentConfig& config);
  // The first candidate of the smallest finite distance.
  static ClosestSpeaker findClosestSpeaker(std::span<const float> embedding, const std::vector<Speaker>& candidates);
  static SpeakerCreationResult validateSpeakerCreation(const std::string& id, const std::optional<std::string>& name,
                                                       float duration, std::span<const float> embedding,
                                                       const AssignmentConfig& config);
  static std::optional<Speaker> createSpeaker(const std::string& id, const std::optional<std::string>& name,
                                              float duration, std::span<const float> embedding,
                                              const AssignmentConfig& config);
  // alpha · current + (1 − alpha) · new of both normalized, normalized.
  static std::optional<std::vector<float>> updateEmbedding(std::span<const float> current,
                                                           std::span<const float> newEmbedding, float alpha);
  // Nothing (with a warning) for an embedding that fails validation or a capacity below 1.
  static std::optional<RawEmbeddingsUpdate> addRawEmbedding(std::vector<RawEmbedding> to, const Uuid& segmentId,
                                                            std::span<const float> embedding, WallClockTime timestamp,
                                                            int maxCapacity);
  static RawEmbeddingRemoval removeRawEmbedding(std::vector<RawEmbedding> from, const Uuid& segmentId);
  static std::optional<SpeakerUpdateResult> updateSpeakerWithSegment(
      std::span<const float> currentMainEmbedding, const std::vector<RawEmbedding>& currentRawEmbeddings,
      float currentDuration, float segmentDuration, std::span<const float> segmentEmbedding, const Uuid& segmentId,
      float alpha, float minSegmentDuration);
  static MergedSpeakers mergeSpeakers(const std::vector<RawEmbedding>& speaker1Raw, float speaker1Duration,
                                      const std::vector<RawEmbedding>& speaker2Raw, float speaker2Duration,
                                      int maxCapacity);
  // Normalized element-wise mean of the embeddings as long as the first one.
  static std::optional<std::vector<float>> averageEmbeddings(const std::vector<std::vector<float>>& embeddings);
};

}  // namespace sonveil
