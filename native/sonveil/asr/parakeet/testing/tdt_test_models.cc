#include "sonveil/asr/parakeet/testing/tdt_test_models.h"

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

namespace {

std::string milType(DataType type) {
  switch (type) {
    case DataType::Float16: return "fp16";
    case DataType::Float32: return "fp32";
    case DataType::Float64: return "fp64";
    case DataType::Int32: return "int32";
  }
  return "fp32";
}

Var channels(ModelBuilder& b, const Var& frame, int64_t first, int64_t count) {
  return b.op("slice_by_index", {{"x", frame}, {"begin", ints({0, first, 0})}, {"end", ints({1, first + count, 1})}});
}

Var cast(ModelBuilder& b, const Var& x, DataType type) {
  if (type == DataType::Float32) return x;
  return b.op("cast", {{"x", x}, {"dtype", milType(type)}}, OutSpec{.dtype = milType(type)});
}

}  // namespace

void writeScriptedJoint(const std::filesystem::path& bundle, const ScriptedJointOptions& o) {
  ModelBuilder b;
  auto frame = b.input("encoder_step", DataType::Float32, {1, o.hiddenSize, 1});
  auto decoderStep = b.input("decoder_step", DataType::Float32, {1, 640, 1});
  auto wanted = [&](const char* name) { return !o.omitOutputs.count(name); };
  if (wanted("token_id")) b.output("token_id", cast(b, channels(b, frame, 0, 1), DataType::Int32));
  if (wanted("token_prob")) {
    b.output("token_prob", o.probabilityFromDecoderStep
                               ? b.op("mul", {{"x", channels(b, decoderStep, 0, 1)}, {"y", 0.0001f}})
                               : channels(b, frame, 1, 1));
  }
  if (wanted("duration")) b.output("duration", cast(b, channels(b, frame, 2, 1), DataType::Int32));
  if (o.topK > 0) {
    if (wanted("top_k_ids")) b.output("top_k_ids", cast(b, channels(b, frame, 3, o.topK), o.topKIdsType));
    const int64_t logits = o.topKLogitsCount < 0 ? o.topK : o.topKLogitsCount;
    if (wanted("top_k_logits")) {
      b.output("top_k_logits", cast(b, channels(b, frame, 3 + o.topK, logits), o.topKLogitsType));
    }
  }
  b.write(bundle);
}

void writeEchoDecoder(const std::filesystem::path& bundle, const EchoDecoderOptions& o) {
  ModelBuilder b;
  auto targets = b.input("targets", DataType::Int32, {1, 1});
  b.input("target_length", DataType::Int32, {1});
  auto h = b.input("h_in", DataType::Float32, {o.layers, 1, 640});
  auto c = b.input("c_in", DataType::Float32, {o.layers, 1, 640});
  if (!o.omitDecoderOutput) {
    auto token = b.op("cast", {{"x", targets}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
    std::vector<int64_t> ones(o.projectionShape.size(), 1);
    auto scalar = b.op("reshape", {{"x", token}, {"shape", ints(ones)}});
    auto echoed = b.op("tile", {{"x", scalar}, {"reps", ints(o.projectionShape)}});
    b.output("decoder", cast(b, echoed, o.projectionType));
  }
  b.output("h_out", b.op("add", {{"x", h}, {"y", 1.0f}}));
  b.output("c_out", b.op("identity", {{"x", c}}));
  b.write(bundle);
}

void writeScriptedFrame(coreml::MLMultiArray& output, int64_t frame, const ScriptedFrame& s) {
  output.setValue({0, 0, frame}, static_cast<double>(s.token));
  output.setValue({0, 1, frame}, s.probability);
  output.setValue({0, 2, frame}, static_cast<double>(s.durationBin));
  const int64_t k = static_cast<int64_t>(s.topKIds.size());
  for (int64_t i = 0; i < k; ++i) output.setValue({0, 3 + i, frame}, static_cast<double>(s.topKIds[i]));
  for (int64_t i = 0; i < static_cast<int64_t>(s.topKLogits.size()); ++i) {
    output.setValue({0, 3 + k + i, frame}, s.topKLogits[i]);
  }
}

coreml::MLMultiArrayPtr scriptedEncoderOutput(const std::vector<ScriptedFrame>& frames, int64_t hiddenSize,
                                              bool timeMajor) {
  const auto count = static_cast<int64_t>(frames.size());
  auto channelMajor = coreml::MLMultiArray::make({1, hiddenSize, count}, DataType::Float32);
  for (int64_t f = 0; f < count; ++f) writeScriptedFrame(*channelMajor, f, frames[static_cast<size_t>(f)]);
  if (!timeMajor) return channelMajor;
  auto out = coreml::MLMultiArray::make({1, count, hiddenSize}, DataType::Float32);
  for (int64_t f = 0; f < count; ++f) {
    for (int64_t c = 0; c < hiddenSize; ++c) out->setValue({0, f, c}, channelMajor->value({0, c, f}));
  }
  return out;
}

}  // namespace sonveil::testing

#include <random>

namespace sonveil::testing {
namespace {

std::vector<float> randomWeights(size_t count, unsigned seed, float scale) {
  std::mt19937 engine(seed);
  std::normal_distribution<float> normal(0.0f, scale);
  std::vector<float> values(count);
  for (auto& v : values) v = normal(engine);
  return values;
}

}  // namespace

void writeRealisticDecoder(const std::filesystem::path& bundle, int64_t vocabularySize) {
  constexpr int64_t H = 640;
  ModelBuilder b;
  auto targets = b.input("targets", DataType::Int32, {1, 1});
  b.input("target_length", DataType::Int32, {1});
  auto hIn = b.input("h_in", DataType::Float32, {2, 1, H});
  auto cIn = b.input("c_in", DataType::Float32, {2, 1, H});
  auto embedding = b.constant("embedding", randomWeights(static_cast<size_t>(vocabularySize * H), 1, 0.1f),
                              {vocabularySize, H});
  auto index = b.op("reshape", {{"x", targets}, {"shape", ints({1})}});
  auto embedded = b.op("gather", {{"x", embedding}, {"indices", index}, {"axis", 0}});
  Var x = b.op("reshape", {{"x", embedded}, {"shape", ints({1, 1, H})}});
  std::vector<Var> hs, cs;
  for (int64_t layer = 0; layer < 2; ++layer) {
    auto state = [&](const Var& all) {
      auto one = b.op("slice_by_index", {{"x", all}, {"begin", ints({layer, 0, 0})}, {"end", ints({layer + 1, 1, H})}});
      return b.op("reshape", {{"x", one}, {"shape", ints({1, H})}});
    };
    const auto tag = std::to_string(layer);
    auto outs = b.ops("lstm",
                      {{"x", x},
                       {"initial_h", state(hIn)},
                       {"initial_c", state(cIn)},
                       {"weight_ih", b.constant("w_ih" + tag, randomWeights(4 * H * H, 10 + layer, 0.04f), {4 * H, H})},
                       {"weight_hh", b.constant("w_hh" + tag, randomWeights(4 * H * H, 20 + layer, 0.04f), {4 * H, H})},
                       {"bias", b.constant("bias" + tag, std::vector<float>(4 * H, 0.0f), {4 * H})},
                       {"direction", "forward"},
                       {"output_sequence", true},
                       {"recurrent_activation", "sigmoid"},
                       {"cell_activation", "tanh"},
                       {"activation", "tanh"}},
                      3);
    x = outs[0];
    hs.push_back(b.op("reshape", {{"x", outs[1]}, {"shape", ints({1, 1, H})}}));
    cs.push_back(b.op("reshape", {{"x", outs[2]}, {"shape", ints({1, 1, H})}}));
  }
  b.output("decoder", b.op("transpose", {{"x", x}, {"perm", ints({1, 2, 0})}}));
  b.output("h_out", b.op("concat", {{"values", coreml::testing::tuple(hs)}, {"axis", 0}}));
  b.output("c_out", b.op("concat", {{"values", coreml::testing::tuple(cs)}, {"axis", 0}}));
  b.write(bundle);
}

void writeRealisticJoint(const std::filesystem::path& bundle, int64_t topK, int64_t encoderHidden,
                         int64_t vocabularySize) {
  constexpr int64_t J = 640;
  const int64_t outputs = vocabularySize + 5;
  ModelBuilder b;
  auto encoder = b.op("reshape", {{"x", b.input("encoder_step", DataType::Float32, {1, encoderHidden, 1})},
                                  {"shape", ints({1, encoderHidden})}});
  auto decoder = b.op("reshape", {{"x", b.input("decoder_step", DataType::Float32, {1, 640, 1})},
                                  {"shape", ints({1, 640})}});
  auto fromEncoder = b.op("linear", {{"x", encoder},
                                     {"weight", b.constant("w_enc", randomWeights(static_cast<size_t>(J * encoderHidden), 3, 0.03f), {J, encoderHidden})},
                                     {"bias", b.constant("b_enc", std::vector<float>(J, 0.0f), {J})}});
  auto fromDecoder = b.op("linear", {{"x", decoder},
                                     {"weight", b.constant("w_dec", randomWeights(J * 640, 4, 0.04f), {J, 640})},
                                     {"bias", b.constant("b_dec", std::vector<float>(J, 0.0f), {J})}});
  // Duration bin 1 always wins, so a window takes exactly one joint call per frame.
  std::vector<float> outputBias(static_cast<size_t>(outputs), 0.0f);
  outputBias[static_cast<size_t>(vocabularySize + 1)] = 100.0f;
  auto hidden = b.op("relu", {{"x", b.op("add", {{"x", fromEncoder}, {"y", fromDecoder}})}});
  auto logits = b.op("linear", {{"x", hidden},
                                {"weight", b.constant("w_out", randomWeights(static_cast<size_t>(outputs * J), 5, 0.04f), {outputs, J})},
                                {"bias", b.constant("b_out", outputBias, {outputs})}});
  auto tokens = b.op("slice_by_index", {{"x", logits}, {"begin", ints({0, 0})}, {"end", ints({1, vocabularySize})}});
  auto durations = b.op("slice_by_index", {{"x", logits}, {"begin", ints({0, vocabularySize})}, {"end", ints({1, outputs})}});
  auto scalar = [&](const Var& v) { return b.op("reshape", {{"x", v}, {"shape", ints({1, 1, 1})}}); };
  auto argmax = [&](const Var& v) {
    return b.op("reduce_argmax", {{"x", v}, {"axis", -1}, {"keep_dims", true}}, OutSpec{.dtype = "int32"});
  };
  b.output("token_id", scalar(argmax(tokens)));
  auto probabilities = b.op("softmax", {{"x", tokens}, {"axis", -1}});
  b.output("token_prob", scalar(b.op("reduce_max", {{"x", probabilities}, {"axes", ints({-1})}, {"keep_dims", true}})));
  b.output("duration", scalar(argmax(durations)));
  if (topK > 0) {
    auto top = b.ops("topk", {{"x", tokens}, {"k", topK}, {"axis", -1}}, 2,
                     {OutSpec{}, OutSpec{.dtype = "int32"}});
    b.output("top_k_ids", b.op("reshape", {{"x", top[1]}, {"shape", ints({1, topK, 1})}}));
    b.output("top_k_logits", b.op("reshape", {{"x", top[0]}, {"shape", ints({1, topK, 1})}}));
  }
  b.write(bundle);
}

}  // namespace sonveil::testing
