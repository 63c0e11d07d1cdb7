#include "sonveil/asr/canary/testing/canary_test_models.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

namespace {

constexpr int64_t kWindow = 240000;
constexpr int64_t kHidden = 1024;
constexpr int64_t kFrames = 188;
constexpr int32_t kVocabulary = 16384;

}  // namespace

void writeCanaryPreprocessor(const std::filesystem::path& bundle, const CanaryTestNames& names) {
  ModelBuilder b;
  const Var signal = b.input("audio_signal", DataType::Float32, {1, kWindow});
  const Var length = b.input("audio_length", DataType::Int32, {1});
  b.output(names.processed, b.op("reshape", {{"x", signal}, {"shape", ints({1, 128, kWindow / 128})}}));
  b.output(names.processedLength, b.op("floor_div", {{"x", length}, {"y", b.constantInt("hop", {1280}, {1})}}));
  b.write(bundle);
}

void writeCanaryEncoder(const std::filesystem::path& bundle, const CanaryTestNames& names) {
  ModelBuilder b;
  const Var features = b.input("features", DataType::Float32, {1, 128, kWindow / 128});
  const Var length = b.input("features_length", DataType::Int32, {1});
  const Var flat = b.op("reshape", {{"x", features}, {"shape", ints({kWindow})}});
  const Var used = b.op("slice_by_index", {{"x", flat}, {"begin", ints({0})}, {"end", ints({kHidden * kFrames})}});
  b.output(names.encoder, b.op("reshape", {{"x", used}, {"shape", ints({1, kHidden, kFrames})}}));
  b.output("encoder_length", b.op("identity", {{"x", length}}));
  b.write(bundle);
}

void writeCanaryDecoder(const std::filesystem::path& bundle, const std::map<int32_t, int32_t>& next,
                        int64_t sequenceLength, const CanaryTestNames& names) {
  ModelBuilder b;
  const Var ids = b.input("input_ids", DataType::Int32, {1, sequenceLength});
  b.input("decoder_mask", DataType::Float32, {1, sequenceLength});
  b.input("encoder_embeddings", DataType::Float32, {1, kFrames, kHidden});
  b.input("encoder_mask", DataType::Float32, {1, kFrames});
  std::vector<int32_t> table(kVocabulary, 3);
  for (const auto& [id, following] : next) table.at(static_cast<std::size_t>(id)) = following;
  const Var script = b.constantInt("next_token", table, {kVocabulary});
  const Var chosen = b.op("gather", {{"x", script}, {"indices", ids}, {"axis", 0}});
  b.output(names.decoder, b.op("one_hot", {{"indices", chosen},
                                            {"one_hot_vector_size", static_cast<int>(kHidden)},
                                            {"axis", -1},
                                            {"on_value", 1.0f},
                                            {"off_value", 0.0f}},
                                OutSpec{.dtype = "fp32"}));
  b.write(bundle);
}

void writeCanaryProjection(const std::filesystem::path& bundle, const CanaryTestNames& names) {
  ModelBuilder b;
  const Var hidden = b.input("hidden", DataType::Float32, {1, kHidden});
  const Var rest = b.constant("rest", std::vector<float>(kVocabulary - kHidden, 0.0f), {1, kVocabulary - kHidden});
  b.output(names.logits, b.op("concat", {{"values", tuple({hidden, rest})}, {"axis", 1}, {"interleave", false}}));
  b.write(bundle);
}

void writeCanaryModels(const std::filesystem::path& folder, const std::string& encoderName,
                       const std::string& decoderName, const std::map<int32_t, int32_t>& next,
                       const std::map<int64_t, std::string>& pieces) {
  std::filesystem::create_directories(folder);
  writeCanaryPreprocessor(folder / "Preprocessor.mlmodelc");
  writeCanaryEncoder(folder / (encoderName + ".mlmodelc"));
  writeCanaryDecoder(folder / (decoderName + ".mlmodelc"), next);
  writeCanaryProjection(folder / "Projection.mlmodelc");
  nlohmann::json vocabulary = nlohmann::json::object();
  for (const auto& [id, piece] : pieces) vocabulary[std::to_string(id)] = piece;
  std::ofstream(folder / "vocab.json", std::ios::binary) << vocabulary.dump();
}

}  // namespace sonveil::testing
