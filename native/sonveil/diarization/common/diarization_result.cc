#include "sonveil/diarization/common/diarization_result.h"

#include <array>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "sonveil/runtime/json_integer.h"

namespace sonveil {

std::string randomUuid() {
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  std::array<unsigned char, 16> bytes;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint64_t word = engine();
    for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

namespace {

struct Stage {
  const char* label;
  double PipelineTimings::*field;
};

constexpr std::array<Stage, 6> kStages{{
    {"Model Compilation", &PipelineTimings::modelCompilationSeconds},
    {"Audio Loading", &PipelineTimings::audioLoadingSeconds},
    {"Segmentation", &PipelineTimings::segmentationSeconds},
    {"Embedding Extraction", &PipelineTimings::embeddingExtractionSeconds},
    {"Speaker Clustering", &PipelineTimings::speakerClusteringSeconds},
    {"Post Processing", &PipelineTimings::postProcessingSeconds},
}};

}  // namespace

TimedSpeakerSegment::TimedSpeakerSegment(std::string speakerId_, std::vector<float> embedding_,
                                         float start, float end, float quality)
    : id(randomUuid()),
      speakerId(std::move(speakerId_)),
      embedding(std::move(embedding_)),
      startTimeSeconds(start),
      endTimeSeconds(end),
      qualityScore(quality) {}

PipelineTimings::PipelineTimings(double compilation, double loading, double segmentation,
                                 double extraction, double clustering, double post)
    : modelCompilationSeconds(compilation),
      audioLoadingSeconds(loading),
      segmentationSeconds(segmentation),
      embeddingExtractionSeconds(extraction),
      speakerClusteringSeconds(clustering),
      postProcessingSeconds(post),
      totalInferenceSeconds(segmentation + extraction + clustering),
      totalProcessingSeconds(compilation + loading + segmentation + extraction + clustering +
                             post) {}

std::map<std::string, double> PipelineTimings::stagePercentages() const {
  std::map<std::string, double> out;
  if (!(totalProcessingSeconds > 0)) return out;
  for (const Stage& stage : kStages) {
    out[stage.label] = this->*stage.field / totalProcessingSeconds * 100;
  }
  return out;
}

std::string PipelineTimings::bottleneckStage() const {
  size_t best = 0;
  for (size_t i = 1; i < kStages.size(); ++i) {
    if (this->*kStages[i].field > this->*kStages[best].field) best = i;
  }
  return kStages[best].label;
}

namespace {

template <class Json>
void encode(Json& j, const ChunkEmbedding& v) {
  j = Json::object();
  j["speakerId"] = v.speakerId;
  j["chunkIndex"] = v.chunkIndex;
  j["speakerIndex"] = v.speakerIndex;
  j["startTimeSeconds"] = v.startTimeSeconds;
  j["endTimeSeconds"] = v.endTimeSeconds;
  j["embedding256"] = v.embedding256;
  j["rho128"] = v.rho128;
}

template <class Json>
void encode(Json& j, const PipelineTimings& v) {
  j = Json::object();
  j["modelCompilationSeconds"] = v.modelCompilationSeconds;
  j["audioLoadingSeconds"] = v.audioLoadingSeconds;
  j["segmentationSeconds"] = v.segmentationSeconds;
  j["embeddingExtractionSeconds"] = v.embeddingExtractionSeconds;
  j["speakerClusteringSeconds"] = v.speakerClusteringSeconds;
  j["postProcessingSeconds"] = v.postProcessingSeconds;
  j["totalInferenceSeconds"] = v.totalInferenceSeconds;
  j["totalProcessingSeconds"] = v.totalProcessingSeconds;
}

}  // namespace

void to_json(nlohmann::json& j, const ChunkEmbedding& v) { encode(j, v); }
void to_json(nlohmann::ordered_json& j, const ChunkEmbedding& v) { encode(j, v); }
void to_json(nlohmann::json& j, const PipelineTimings& v) { encode(j, v); }
void to_json(nlohmann::ordered_json& j, const PipelineTimings& v) { encode(j, v); }

namespace {

// Integers must be JSON integers; a fractional number is a type mismatch.
int64_t integerAt(const nlohmann::json& j, const char* key) {
  const nlohmann::json& value = j.at(key);
  if (!value.is_number_integer()) {
    throw nlohmann::json::type_error::create(302, std::string("type must be integer for key ") +
                                                      key,
                                             &value);
  }
  // An unsigned value past the signed range would wrap around.
  if (const auto exact = exactJsonInteger(value)) return *exact;
  throw nlohmann::json::out_of_range::create(406, "number " + value.dump() + " does not fit key " + std::string(key),
                                             &value);
}

// The library would read true and false as 1 and 0 into a float; they are a type mismatch.
std::vector<float> floatsAt(const nlohmann::json& j, const char* key) {
  const nlohmann::json& values = j.at(key);
  if (!values.is_array()) return values.get<std::vector<float>>();  // throws the type error
  std::vector<float> out;
  out.reserve(values.size());
  for (const nlohmann::json& value : values) {
    if (!value.is_number()) {
      throw nlohmann::json::type_error::create(
          302, std::string("type must be number for elements of key ") + key, &value);
    }
    const std::optional<float> f = finiteJsonFloat(value);
    if (!f) {
      throw nlohmann::json::out_of_range::create(
          406, "number " + value.dump() + " does not fit in a float for key " + std::string(key), &value);
    }
    out.push_back(*f);
  }
  return out;
}

}  // namespace

void from_json(const nlohmann::json& j, ChunkEmbedding& v) {
  ChunkEmbedding out;
  out.speakerId = j.at("speakerId").get<std::string>();
  out.chunkIndex = integerAt(j, "chunkIndex");
  out.speakerIndex = integerAt(j, "speakerIndex");
  out.startTimeSeconds = j.at("startTimeSeconds").get<double>();
  out.endTimeSeconds = j.at("endTimeSeconds").get<double>();
  out.embedding256 = floatsAt(j, "embedding256");
  out.rho128 = j.at("rho128").get<std::vector<double>>();
  v = std::move(out);
}

void from_json(const nlohmann::json& j, PipelineTimings& v) {
  PipelineTimings out;
  out.modelCompilationSeconds = j.at("modelCompilationSeconds").get<double>();
  out.audioLoadingSeconds = j.at("audioLoadingSeconds").get<double>();
  out.segmentationSeconds = j.at("segmentationSeconds").get<double>();
  out.embeddingExtractionSeconds = j.at("embeddingExtractionSeconds").get<double>();
  out.speakerClusteringSeconds = j.at("speakerClusteringSeconds").get<double>();
  out.postProcessingSeconds = j.at("postProcessingSeconds").get<double>();
  out.totalInferenceSeconds = j.at("totalInferenceSeconds").get<double>();
  out.totalProcessingSeconds = j.at("totalProcessingSeconds").get<double>();
  v = out;
}

}  // namespace sonveil
