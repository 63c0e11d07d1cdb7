#include "sonveil/asr/cohere/testing/cohere_test_models.h"

#include <fstream>
#include <numeric>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/cohere/cohere_asr_config.h"
#include "sonveil/asr/cohere/cohere_pipeline.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

namespace {

constexpr int64_t kPositions = CohereAsrConfig::maxSeqLen;
constexpr int64_t kLayers = CohereAsrConfig::numDecoderLayers;

Var toFloat(ModelBuilder& b, const Var& x) { return b.op("cast", {{"x", x}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"}); }

Var flat(ModelBuilder& b, const Var& x) { return b.op("reshape", {{"x", x}, {"shape", ints({1})}}); }

Var first(ModelBuilder& b, const Var& x, std::size_t rank) {
  return flat(b, b.op("slice_by_index", {{"x", x},
                                         {"begin", ints(std::vector<int64_t>(rank, 0))},
                                         {"end", ints(std::vector<int64_t>(rank, 1))}}));
}

Var total(ModelBuilder& b, const Var& x) {
  return flat(b, b.op("reduce_sum", {{"x", x}, {"axes", ints({0, 1, 2, 3})}, {"keep_dims", true}}));
}

Var scalar(ModelBuilder& b, const std::string& name, float value) { return b.constant(name, {value}, {1}); }

}  // namespace

std::vector<float> oneHotScores(int64_t token, float value) {
  std::vector<float> scores(kCohereTestVocabulary, 0.0f);
  scores.at(static_cast<std::size_t>(token)) = value;
  return scores;
}

CohereDecoderScript picking(const std::map<int64_t, int64_t>& tokens) {
  CohereDecoderScript script;
  for (const auto& [position, token] : tokens) script.scores[position] = oneHotScores(token);
  return script;
}

void writeCohereDecoder(const std::filesystem::path& model, const CohereDecoderScript& script) {
  const int64_t sequence = script.encoderSeqLen;
  ModelBuilder b;
  const Var input = b.input("input_id", DataType::Int32, {1, 1});
  const Var position = b.input("position_id", DataType::Int32, {1, 1});
  const Var hidden = b.input("encoder_hidden_states", DataType::Float32, {1, sequence, 2});
  b.input("cross_attention_mask", script.cacheType, {1, 1, 1, sequence});
  const Var mask = script.staticMask
                       ? b.input("attention_mask", script.cacheType, {1, 1, 1, kPositions})
                       : b.input("attention_mask", script.cacheType, {1, 1, 1, 1},
                                 Flexibility{.ranges = {{1, 1}, {1, 1}, {1, 1}, {1, kPositions}}});
  const Var one = b.constant("one", {1.0f}, {1}, script.cacheType);
  Var counted = scalar(b, "zero", 0.0f);
  for (int64_t i = 0; i < kLayers; ++i) {
    for (const char* kind : {"k", "v"}) {
      const std::string name = std::string(kind) + "_cache_" + std::to_string(i);
      const Var cache = b.input(name, script.cacheType, {1, CohereAsrConfig::numDecoderHeads, kPositions,
                                                         CohereAsrConfig::headDim});
      const Var next = b.op("add", {{"x", cache}, {"y", one}});
      if (!(i == script.omittedCacheLayer && kind[0] == 'k')) b.output(name + "_out", next);
      counted = b.op("add", {{"x", counted}, {"y", toFloat(b, first(b, cache, 4))}});
    }
  }
  const Var step = toFloat(b, flat(b, position));
  const Var stepIndex = flat(b, position);
  const Var cachesOk =
      b.op("equal", {{"x", b.op("real_div", {{"x", counted}, {"y", scalar(b, "layers", 2.0f * kLayers)}})}, {"y", step}});

  // The English prompt at positions 0-9; anything after.
  std::vector<float> expectedInputs(kPositions, -1.0f);
  const auto prompt = CohereAsrConfig::Language(CohereAsrConfig::Language::english).promptSequence();
  for (std::size_t p = 0; p < prompt.size(); ++p) expectedInputs[p] = static_cast<float>(prompt[p]);
  const Var expected = b.op("gather", {{"x", b.constant("expected_inputs", expectedInputs, {kPositions})},
                                       {"indices", stepIndex},
                                       {"axis", 0}});
  const Var inputOk = b.op("logical_or", {{"x", b.op("equal", {{"x", expected}, {"y", scalar(b, "any", -1.0f)}})},
                                          {"y", b.op("equal", {{"x", expected}, {"y", toFloat(b, flat(b, input))}})}});

  // Static: 108 positions, those after the step blocked. Dynamic: step + 1 open positions.
  const Var maskValues = toFloat(b, mask);
  const Var maskCount = total(b, b.op("add", {{"x", b.op("mul", {{"x", maskValues}, {"y", scalar(b, "nought", 0.0f)}})},
                                              {"y", scalar(b, "unit", 1.0f)}}));
  const Var maskSum = total(b, maskValues);
  Var expectedCount;
  Var expectedSum;
  if (script.staticMask) {
    expectedCount = scalar(b, "positions", static_cast<float>(kPositions));
    const Var later = b.op("relu", {{"x", b.op("sub", {{"x", scalar(b, "last", kPositions - 1.0f)}, {"y", step}})}});
    expectedSum = b.op("mul", {{"x", later}, {"y", scalar(b, "blocked", CoherePipeline::maskBlocked)}});
  } else {
    expectedCount = b.op("add", {{"x", step}, {"y", scalar(b, "plus_one", 1.0f)}});
    expectedSum = scalar(b, "open", 0.0f);
  }
  const Var maskOk = b.op("logical_and", {{"x", b.op("equal", {{"x", maskCount}, {"y", expectedCount}})},
                                          {"y", b.op("equal", {{"x", maskSum}, {"y", expectedSum}})}});
  const Var ok = b.op("logical_and", {{"x", cachesOk}, {"y", b.op("logical_and", {{"x", inputOk}, {"y", maskOk}})}});

  std::vector<float> table(static_cast<std::size_t>(kPositions * kCohereTestVocabulary), 0.0f);
  std::vector<float> weights(kPositions, 0.0f);
  for (const auto& [p, scores] : script.scores) {
    if (scores.size() != static_cast<std::size_t>(kCohereTestVocabulary)) throw std::invalid_argument("scores size");
    std::copy(scores.begin(), scores.end(), table.begin() + p * kCohereTestVocabulary);
  }
  for (const auto& [p, weight] : script.hiddenWeight) weights.at(static_cast<std::size_t>(p)) = weight;
  std::vector<float> ids(kCohereTestVocabulary);
  std::iota(ids.begin(), ids.end(), 0.0f);
  const Var row = b.op("gather", {{"x", b.constant("scores", table, {kPositions, kCohereTestVocabulary})},
                                  {"indices", stepIndex},
                                  {"axis", 0}});  // [1, V]
  const Var hundreds = b.op("floor", {{"x", b.op("real_div", {{"x", first(b, hidden, 3)}, {"y", scalar(b, "hundred", 100.0f)}})}});
  const Var hiddenHot = toFloat(b, b.op("equal", {{"x", b.constant("ids", ids, {kCohereTestVocabulary})}, {"y", hundreds}}));
  const Var weight = b.op("gather", {{"x", b.constant("weights", weights, {kPositions})}, {"indices", stepIndex}, {"axis", 0}});
  const Var scored = b.op("add", {{"x", row}, {"y", b.op("mul", {{"x", hiddenHot}, {"y", weight}})}});
  const Var broken = b.constant("broken", oneHotScores(kCohereBrokenToken), {1, kCohereTestVocabulary});
  const Var logits = b.op("select", {{"cond", ok}, {"a", scored}, {"b", broken}});
  if (script.withLogits) b.output("logits", b.op("reshape", {{"x", logits}, {"shape", ints({1, 1, kCohereTestVocabulary})}}));
  b.write(model);
}

void writeCohereEncoder(const std::filesystem::path& model, int64_t sequenceLength) {
  ModelBuilder b;
  const Var features = b.input("input_features", DataType::Float32, {1, 128, CoherePipeline::encoderMelFrames});
  const Var length = b.input("feature_length", DataType::Int32, {1});
  const Var probe = b.op("reshape", {{"x", b.op("slice_by_index", {{"x", features}, {"begin", ints({0, 5, 7})}, {"end", ints({1, 6, 8})}})},
                                     {"shape", ints({1, 1, 1})}});
  const Var lengthValue = b.op("reshape", {{"x", toFloat(b, length)}, {"shape", ints({1, 1, 1})}});
  const Var channels = b.op("concat", {{"values", coreml::testing::tuple({lengthValue, probe})}, {"axis", 2}});  // [1, 1, 2]
  const Var zeros = b.constant("zeros", std::vector<float>(static_cast<std::size_t>(sequenceLength * 2), 0.0f),
                               {1, sequenceLength, 2});
  b.output("hidden_states", b.op("add", {{"x", zeros}, {"y", channels}}));
  b.write(model);
}

void writeCohereVocabulary(const std::filesystem::path& file) {
  nlohmann::json vocabulary = {{"0", "<unk>"}, {"1", "<|nospeech|>"}, {"2", "<pad>"}, {"3", "<|endoftext|>"},
                               {"4", "<|startoftranscript|>"}};
  for (int64_t id = 5; id < 20; ++id) vocabulary[std::to_string(id)] = "<|c" + std::to_string(id) + "|>";
  for (int64_t id = 20; id < kCohereBrokenToken; ++id) vocabulary[std::to_string(id)] = "\u2581w" + std::to_string(id);
  vocabulary[std::to_string(kCohereBrokenToken)] = "\u2581BROKEN";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << vocabulary.dump();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeCohereModelFolder(const std::filesystem::path& folder, const CohereDecoderScript& script) {
  std::filesystem::create_directories(folder);
  writeCohereEncoder(folder / "cohere_encoder.mlmodelc", script.encoderSeqLen);
  const CoherePipeline::DecoderVariant variant =
      script.staticMask ? CoherePipeline::DecoderVariant::v2 : CoherePipeline::DecoderVariant::v1;
  writeCohereDecoder(folder / std::string(variant.compiledFileName()), script);
  writeCohereVocabulary(folder / "vocab.json");
}

}  // namespace sonveil::testing
