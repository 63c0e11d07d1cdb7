#include "sonveil/asr/streaming/testing/eou_test_models.h"

#include <fstream>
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

constexpr int kStateSize = 640;

struct PredictionNetwork {
  Var decoderStep;  // [1, 640, 1]
  Var hOut;         // [1, 1, 640]
  Var cOut;
  Var target;       // float [1, 1, 1]
};

PredictionNetwork predictionNetwork(ModelBuilder& b, const Var& targets, const Var& hIn, const Var& cIn,
                                    int64_t layers = 1) {
  const LstmPredictionNetwork lstm = lstmPredictionNetwork(b, targets, hIn, cIn, layers, kStateSize);
  PredictionNetwork net{{}, lstm.hOut, lstm.cOut, lstm.target};
  const Var zeros = b.constant("zeros", std::vector<float>(kStateSize - 1 - kLstmUnits, 0.0f),
                               {1, 1, kStateSize - 1 - kLstmUnits});
  const Var row = b.op("concat", {{"values", tuple({lstm.target, lstm.output, zeros})}, {"axis", -1}});  // [1, 1, 640]
  net.decoderStep = b.op("transpose", {{"x", row}, {"perm", ints({0, 2, 1})}});                      // [1, 640, 1]
  return net;
}

// token = (L == first) ? second : first, as int32 [1, 1, 1].
Var scriptedToken(ModelBuilder& b, const Var& encoderStep, const Var& lastToken) {
  return toInt(b, scriptedChoice(b, encoderStep, lastToken));
}

}  // namespace

coreml::MLMultiArrayPtr scriptedEncoderOutput(const std::vector<ScriptFrame>& frames) {
  const auto count = static_cast<int64_t>(frames.size());
  auto array = coreml::MLMultiArray::make({1, kEncoderHidden, count}, DataType::Float32);
  for (int64_t t = 0; t < count; ++t) {
    array->setValue({0, 0, t}, frames[t].first);
    array->setValue({0, 1, t}, frames[t].second);
  }
  return array;
}

std::vector<ScriptFrame> scriptWindow(std::vector<ScriptFrame> frames, int totalFrames) {
  frames.resize(static_cast<std::size_t>(totalFrames), blankFrame());
  return frames;
}

void writeLstmDecoder(const std::filesystem::path& model, const DecoderModelOptions& options) {
  ModelBuilder b;
  const Var targets = b.input("targets", DataType::Int32, {1, 1});
  b.input("target_length", DataType::Int32, {1});
  const Var hIn = b.input("h_in", DataType::Float32, {options.layers, 1, kStateSize});
  const Var cIn = b.input("c_in", DataType::Float32, {options.layers, 1, kStateSize});
  const PredictionNetwork net = predictionNetwork(b, targets, hIn, cIn, options.layers);
  Var decoder = net.decoderStep;
  if (options.decoderSteps > 1) {
    const Var earlier = b.op("fill", {{"shape", ints({1, kStateSize, options.decoderSteps - 1})}, {"value", -7.0f}});
    decoder = b.op("concat", {{"values", tuple({earlier, net.decoderStep})}, {"axis", 2}});
  }
  b.output(options.decoderOutput, decoder);
  b.output(options.hOutput, net.hOut);
  b.output(options.cOutput, net.cOut);
  b.write(model);
}

void writeScriptedJoint(const std::filesystem::path& model, const std::string& tokenOutput,
                        const std::string& probOutput) {
  ModelBuilder b;
  const Var encoderStep = b.input("encoder_step", DataType::Float32, {1, kEncoderHidden, 1});
  const Var decoderStep = b.input("decoder_step", DataType::Float32, {1, kStateSize, 1});
  const Var lastToken = sliceOf(b, decoderStep, {0, 0, 0}, {1, 1, 1});
  b.output(tokenOutput, scriptedToken(b, encoderStep, lastToken));
  if (!probOutput.empty()) {
    b.output(probOutput, b.op("fill", {{"shape", ints({1, 1, 1})}, {"value", kScriptedTokenProb}}));
  }
  b.write(model);
}

void writeFusedDecoderJoint(const std::filesystem::path& model, const FusedModelOptions& options) {
  ModelBuilder b;
  const Var targets = b.input("targets", DataType::Int32, {1, 1});
  const Var hIn = b.input("h_in", DataType::Float32, {1, 1, kStateSize});
  const Var cIn = b.input("c_in", DataType::Float32, {1, 1, kStateSize});
  const Var encoderStep = b.input("encoder_step", DataType::Float32, {1, kEncoderHidden, 1});
  const PredictionNetwork net = predictionNetwork(b, targets, hIn, cIn);
  b.output(options.tokenOutput, scriptedToken(b, encoderStep, net.target));
  b.output(options.hOutput, net.hOut);
  b.output(options.cOutput, net.cOut);
  b.write(model);
}

void writeSyntheticStreamingEncoder(const std::filesystem::path& model, StreamingChunkSize chunkSize,
                                    const EncoderScript& script) {
  const int frames = script.framesPerWindow > 0 ? script.framesPerWindow : chunkSize.validOutputLen() + 1;
  const std::vector<float> table = scriptTable(script.windows, frames);

  ModelBuilder b;
  const int melFrames = chunkSize.melFrames();
  const int preCache = chunkSize.preCacheSize();
  b.input("audio_signal", DataType::Float32, {1, 128, melFrames});
  b.input("audio_length", DataType::Int32, {1});
  const Var pre = b.input("pre_cache", DataType::Float32, {1, 128, preCache});
  const Var channel = b.input("cache_last_channel", DataType::Float32, {17, 1, 70, 512});
  const Var time = b.input("cache_last_time", DataType::Float32, {17, 1, 512, 8});
  const Var length = b.input("cache_last_channel_len", DataType::Int32, {1});

  const Var one = b.constant("one", {1.0f}, {1});
  b.output("new_pre_cache", b.op("add", {{"x", pre}, {"y", one}}));
  b.output("new_cache_last_channel", b.op("add", {{"x", channel}, {"y", one}}));
  b.output("new_cache_last_time", b.op("add", {{"x", time}, {"y", one}}));
  b.output("new_cache_last_channel_len", b.op("add", {{"x", length}, {"y", b.constantInt("one_int", {1}, {1})}}));

  auto first = [&](const Var& x, std::vector<int64_t> end) {
    const std::vector<int64_t> begin(end.size(), 0);
    return b.op("reshape", {{"x", sliceOf(b, x, begin, end)}, {"shape", ints({1})}});
  };
  Var sum = b.op("add", {{"x", first(pre, {1, 1, 1})}, {"y", first(channel, {1, 1, 1, 1})}});
  sum = b.op("add", {{"x", sum}, {"y", first(time, {1, 1, 1, 1})}});
  sum = b.op("add", {{"x", sum}, {"y", toFloat(b, length)}});
  const Var mean = b.op("floor", {{"x", b.op("mul", {{"x", sum}, {"y", b.constant("quarter", {0.25f}, {1})}})}});
  b.output(script.encodedOutput,
           scriptRow(b, table, static_cast<int64_t>(script.windows.size()), frames, mean));
  b.write(model);
}

void writeEouVocabulary(const std::filesystem::path& file) {
  nlohmann::json vocabulary = digitWordVocabulary();
  vocabulary[std::to_string(kEou)] = "<EOU>";
  vocabulary[std::to_string(kBlank)] = "<blank>";
  writeTextFile(file, vocabulary.dump());
}

void writeEouModelFolder(const std::filesystem::path& folder, StreamingChunkSize chunkSize,
                         const EncoderScript& script, bool withFusedModel) {
  std::filesystem::create_directories(folder);
  writeSyntheticStreamingEncoder(folder / "streaming_encoder.mlmodelc", chunkSize, script);
  writeLstmDecoder(folder / "decoder.mlmodelc");
  writeScriptedJoint(folder / "joint_decision.mlmodelc");
  writeEouVocabulary(folder / "vocab.json");
  if (withFusedModel) writeFusedDecoderJoint(folder / "decoder_joint_decision_fused.mlmodelc");
}

}  // namespace sonveil::testing
