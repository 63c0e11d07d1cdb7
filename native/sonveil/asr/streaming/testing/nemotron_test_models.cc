#include "sonveil/asr/streaming/testing/nemotron_test_models.h"

#include <fstream>
#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/common/testing/model_blocks.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::tuple;
using coreml::testing::Var;

namespace {

constexpr int kNemotronEncoderHidden = 2;

struct StateInputs {
  Var token;
  Var hIn;
  Var cIn;
};

StateInputs decoderInputs(ModelBuilder& b, const NemotronStreamingConfig& config) {
  const Var token = b.input("token", DataType::Int32, {1, 1});
  b.input("token_length", DataType::Int32, {1});
  const Var hIn = b.input("h_in", DataType::Float32, {config.decoderLayers, 1, config.decoderHidden});
  const Var cIn = b.input("c_in", DataType::Float32, {config.decoderLayers, 1, config.decoderHidden});
  return {token, hIn, cIn};
}

// One-hot logits [1, 1, blankIdx + 1] of the scripted choice.
Var scriptedLogits(ModelBuilder& b, const NemotronStreamingConfig& config, const Var& encoderStep, const Var& lastToken) {
  std::vector<float> ids(static_cast<std::size_t>(config.blankIdx + 1));
  std::iota(ids.begin(), ids.end(), 0.0f);
  const Var vocabulary = b.constant("ids", ids, {config.blankIdx + 1});
  const Var hit = b.op("equal", {{"x", vocabulary}, {"y", scriptedChoice(b, encoderStep, lastToken)}});
  return toFloat(b, hit);
}

}  // namespace

NemotronFrame blankOf(const NemotronStreamingConfig& config) {
  const auto blank = static_cast<int32_t>(config.blankIdx);
  return {blank, blank};
}

NemotronFrame tokenOf(const NemotronStreamingConfig& config, int32_t token) {
  return {token, static_cast<int32_t>(config.blankIdx)};
}

int nemotronFramesPerChunk(const NemotronStreamingConfig& config, const NemotronEncoderScript& script) {
  return script.framesPerChunk > 0 ? script.framesPerChunk : static_cast<int>(config.chunkMelFrames / 8);
}

NemotronEncoderScript nemotronScript(const NemotronStreamingConfig& config, int count,
                                     const std::vector<std::pair<int, std::vector<NemotronFrame>>>& chunks) {
  NemotronEncoderScript script;
  const auto frames = static_cast<std::size_t>(nemotronFramesPerChunk(config, script));
  script.chunks.assign(static_cast<std::size_t>(count), std::vector<NemotronFrame>(frames, blankOf(config)));
  for (const auto& [index, leading] : chunks) {
    auto& chunk = script.chunks.at(static_cast<std::size_t>(index));
    if (leading.size() > frames) throw std::invalid_argument("more script frames than the chunk has");
    std::copy(leading.begin(), leading.end(), chunk.begin());
  }
  return script;
}

coreml::MLMultiArrayPtr nemotronEncoded(const std::vector<NemotronFrame>& frames) {
  const auto count = static_cast<int64_t>(frames.size());
  auto array = coreml::MLMultiArray::make({1, kNemotronEncoderHidden, count}, DataType::Float32);
  for (int64_t t = 0; t < count; ++t) {
    array->setValue({0, 0, t}, frames[static_cast<std::size_t>(t)].first);
    array->setValue({0, 1, t}, frames[static_cast<std::size_t>(t)].second);
  }
  return array;
}

void writeNemotronEncoder(const std::filesystem::path& model, const NemotronStreamingConfig& config,
                          const NemotronEncoderScript& script) {
  const int frames = nemotronFramesPerChunk(config, script);
  const std::vector<float> table = scriptTable(script.chunks, frames);

  ModelBuilder b;
  b.input("mel", DataType::Float32, {1, config.melFeatures, config.totalMelFrames});
  b.input("mel_length", DataType::Int32, {1});
  const Var channel = b.input("cache_channel", DataType::Float32, config.cacheChannelShape);
  const Var time = b.input("cache_time", DataType::Float32, config.cacheTimeShape);
  const Var length = b.input("cache_len", DataType::Int32, {1});

  auto output = [&](const std::string& name, const Var& value) {
    if (!script.omittedOutputs.count(name)) b.output(name, value);
  };
  const Var one = b.constant("one", {1.0f}, {1});
  output("cache_channel_out", b.op("add", {{"x", channel}, {"y", one}}));
  output("cache_time_out", b.op("add", {{"x", time}, {"y", one}}));
  output("cache_len_out", b.op("add", {{"x", length}, {"y", b.constantInt("one_int", {1}, {1})}}));

  auto first = [&](const Var& x) {
    const std::vector<int64_t> begin(x.shape->size(), 0);
    const std::vector<int64_t> end(x.shape->size(), 1);
    return b.op("reshape", {{"x", sliceOf(b, x, begin, end)}, {"shape", ints({1})}});
  };
  Var sum = b.op("add", {{"x", first(channel)}, {"y", first(time)}});
  sum = b.op("add", {{"x", sum}, {"y", b.op("sub", {{"x", toFloat(b, length)}, {"y", one}})}});
  const Var counter = b.op("floor", {{"x", b.op("mul", {{"x", sum}, {"y", b.constant("third", {1.0f / 3}, {1})}})}});
  // 1/3 rounds up in float, so three equal counts n give exactly n.
  Var encoded = scriptRow(b, table, static_cast<int64_t>(script.chunks.size()), frames, counter);
  if (script.zeroOutput) encoded = b.op("mul", {{"x", encoded}, {"y", b.constant("zero", {0.0f}, {1})}});
  b.output("encoded", encoded);
  b.write(model);
}

void writeNemotronDecoder(const std::filesystem::path& model, const NemotronStreamingConfig& config) {
  if (config.decoderHidden < 2 + kLstmUnits) throw std::invalid_argument("decoder_hidden below 10");
  ModelBuilder b;
  const StateInputs in = decoderInputs(b, config);
  const LstmPredictionNetwork net =
      lstmPredictionNetwork(b, in.token, in.hIn, in.cIn, config.decoderLayers, config.decoderHidden);
  const int64_t rest = config.decoderHidden - 2 - kLstmUnits;
  std::vector<Var> parts{net.target, stateMagnitude(b, in.hIn, in.cIn), net.output};
  if (rest > 0) parts.push_back(b.constant("zeros", std::vector<float>(static_cast<std::size_t>(rest), 0.0f), {1, 1, rest}));
  const Var row = b.op("concat", {{"values", tuple(parts)}, {"axis", -1}});           // [1, 1, S]
  const Var column = b.op("transpose", {{"x", row}, {"perm", ints({0, 2, 1})}});       // [1, S, 1]
  const Var later = b.op("fill", {{"shape", ints({1, config.decoderHidden, 1})}, {"value", -7.0f}});
  b.output("decoder_out", b.op("concat", {{"values", tuple({column, later})}, {"axis", 2}}));
  b.output("h_out", net.hOut);
  b.output("c_out", net.cOut);
  b.write(model);
}

void writeNemotronJoint(const std::filesystem::path& model, const NemotronStreamingConfig& config) {
  ModelBuilder b;
  const Var encoderStep = b.input("encoder", DataType::Float32, {1, kNemotronEncoderHidden, 1});
  const Var decoderStep = b.input("decoder", DataType::Float32, {1, config.decoderHidden, 1});
  const Var lastToken = sliceOf(b, decoderStep, {0, 0, 0}, {1, 1, 1});
  b.output("logits", scriptedLogits(b, config, encoderStep, lastToken));
  b.write(model);
}

void writeNemotronDecoderJoint(const std::filesystem::path& model, const NemotronStreamingConfig& config) {
  ModelBuilder b;
  const StateInputs in = decoderInputs(b, config);
  const Var encoderStep = b.input("encoder", DataType::Float32, {1, kNemotronEncoderHidden, 1});
  const LstmPredictionNetwork net =
      lstmPredictionNetwork(b, in.token, in.hIn, in.cIn, config.decoderLayers, config.decoderHidden);
  b.output("logits", scriptedLogits(b, config, encoderStep, net.target));
  b.output("h_out", net.hOut);
  b.output("c_out", net.cOut);
  b.write(model);
}

void writeNemotronTokenizer(const std::filesystem::path& file, const NemotronStreamingConfig& config) {
  nlohmann::json vocabulary = digitWordVocabulary();
  vocabulary[std::to_string(config.blankIdx)] = "<blank>";
  writeTextFile(file, vocabulary.dump());
}

void writeNemotronMetadata(const std::filesystem::path& file, const NemotronStreamingConfig& config) {
  writeTextFile(file, nemotronMetadata(config).dump(2));
}

void writeNemotronModelFolder(const std::filesystem::path& folder, const NemotronStreamingConfig& config,
                              const NemotronEncoderScript& script, const NemotronFolderOptions& options) {
  std::filesystem::create_directories(folder / "encoder");
  writeNemotronEncoder(folder / "encoder" / "encoder_int8.mlmodelc", config, script);
  writeNemotronDecoder(folder / "decoder.mlmodelc", config);
  writeNemotronJoint(folder / "joint.mlmodelc", config);
  writeNemotronTokenizer(folder / "tokenizer.json", config);
  if (options.fused) writeNemotronDecoderJoint(folder / "decoder_joint.mlmodelc", config);
  if (options.metadata) writeNemotronMetadata(folder / "metadata.json", config);
}

NemotronStreamingConfig smallNemotronConfig() {
  NemotronStreamingConfig config;
  config.melFeatures = 16;
  config.chunkMelFrames = 16;
  config.chunkMs = 160;
  config.preEncodeCache = 3;
  config.totalMelFrames = 19;
  config.vocabSize = 12;
  config.blankIdx = 12;
  config.encoderDim = 2;
  config.decoderHidden = 16;
  config.decoderLayers = 2;
  config.cacheChannelShape = {1, 2, 3, 4};
  config.cacheTimeShape = {1, 2, 4, 2};
  return config;
}

}  // namespace sonveil::testing
