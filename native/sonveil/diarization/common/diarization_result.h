#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sonveil {

// A fresh random version-4 UUID as upper-case canonical text (8-4-4-4-12).
std::string randomUuid();

// One speaker talking over one time span. Every construction draws a fresh random id.
struct TimedSpeakerSegment {
  TimedSpeakerSegment(std::string speakerId, std::vector<float> embedding, float startTimeSeconds,
                      float endTimeSeconds, float qualityScore);

  std::string id;  // version-4 UUID text, upper case
  std::string speakerId;
  std::vector<float> embedding;
  float startTimeSeconds;
  float endTimeSeconds;
  float qualityScore;

  float durationSeconds() const { return endTimeSeconds - startTimeSeconds; }
};

// One speaker embedding of one analysis window.
struct ChunkEmbedding {
  std::string speakerId;
  int64_t chunkIndex = 0;
  int64_t speakerIndex = 0;
  double startTimeSeconds = 0;
  double endTimeSeconds = 0;
  std::vector<float> embedding256;
  std::vector<double> rho128;
};

// How long each stage of a run took, in seconds. The totals are stored, not derived on read.
struct PipelineTimings {
  PipelineTimings() = default;
  PipelineTimings(double modelCompilationSeconds, double audioLoadingSeconds,
                  double segmentationSeconds, double embeddingExtractionSeconds,
                  double speakerClusteringSeconds, double postProcessingSeconds);

  double modelCompilationSeconds = 0;
  double audioLoadingSeconds = 0;
  double segmentationSeconds = 0;
  double embeddingExtractionSeconds = 0;
  double speakerClusteringSeconds = 0;
  double postProcessingSeconds = 0;
  double totalInferenceSeconds = 0;
  double totalProcessingSeconds = 0;

  // Stage label → share of the total in percent; empty unless the total is positive.
  std::map<std::string, double> stagePercentages() const;
  // Label of the longest stage; ties and NaN keep the earlier stage.
  std::string bottleneckStage() const;
};

// Everything a diarization run returns.
struct DiarizationResult {
  std::vector<TimedSpeakerSegment> segments;
  std::optional<std::map<std::string, std::vector<float>>> speakerDatabase;
  std::optional<std::vector<ChunkEmbedding>> chunkEmbeddings;
  std::optional<PipelineTimings> timings;
};

// JSON forms (keys are the field names). Decoding throws nlohmann's error on a missing key
// or a value of the wrong type.
// nlohmann::json prints keys sorted; nlohmann::ordered_json prints them in field order.
void to_json(nlohmann::json& j, const ChunkEmbedding& value);
void to_json(nlohmann::ordered_json& j, const ChunkEmbedding& value);
void from_json(const nlohmann::json& j, ChunkEmbedding& value);
void to_json(nlohmann::json& j, const PipelineTimings& value);
void to_json(nlohmann::ordered_json& j, const PipelineTimings& value);
void from_json(const nlohmann::json& j, PipelineTimings& value);

}  // namespace sonveil
