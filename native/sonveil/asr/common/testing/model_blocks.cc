#include "sonveil/asr/common/testing/model_blocks.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace sonveil::testing {

using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

namespace {

constexpr int kEmbedding = 4;

std::vector<float> randomWeights(std::size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  std::vector<float> values(count);
  for (auto& v : values) v = dist(rng);
  return values;
}

}  // namespace

Var stateMagnitude(ModelBuilder& b, const Var& h, const Var& c) {
  auto total = [&](const Var& x) {
    return b.op("reduce_sum", {{"x", b.op("abs", {{"x", x}})}, {"axes", ints({0, 1, 2})}, {"keep_dims", true}});
  };
  return b.op("add", {{"x", total(h)}, {"y", total(c)}});
}

Var sliceOf(ModelBuilder& b, const Var& x, std::vector<int64_t> begin, std::vector<int64_t> end) {
  return b.op("slice_by_index", {{"x", x}, {"begin", ints(std::move(begin))}, {"end", ints(std::move(end))}});
}

Var toFloat(ModelBuilder& b, const Var& x) { return b.op("cast", {{"x", x}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"}); }

Var toInt(ModelBuilder& b, const Var& x) { return b.op("cast", {{"x", x}, {"dtype", "int32"}}, OutSpec{.dtype = "int32"}); }

LstmPredictionNetwork lstmPredictionNetwork(ModelBuilder& b, const Var& targets, const Var& hIn, const Var& cIn,
                                            int64_t layers, int64_t stateSize) {
  const Var embedded =
      b.op("gather", {{"x", b.constant("embedding", randomWeights(kPredictionVocabulary * kEmbedding, 1),
                                       {kPredictionVocabulary, kEmbedding})},
                      {"indices", targets},
                      {"axis", 0}});  // [1, 1, E]
  auto firstUnits = [&](const Var& state) {
    return b.op("reshape", {{"x", sliceOf(b, state, {0, 0, 0}, {1, 1, kLstmUnits})}, {"shape", ints({1, kLstmUnits})}});
  };
  const auto lstm = b.ops("lstm",
                          {{"x", embedded},
                           {"weight_ih", b.constant("wih", randomWeights(4 * kLstmUnits * kEmbedding, 2),
                                                    {4 * kLstmUnits, kEmbedding})},
                           {"weight_hh", b.constant("whh", randomWeights(4 * kLstmUnits * kLstmUnits, 3),
                                                    {4 * kLstmUnits, kLstmUnits})},
                           {"bias", b.constant("bias", randomWeights(4 * kLstmUnits, 4), {4 * kLstmUnits})},
                           {"direction", "forward"},
                           {"output_sequence", false},
                           {"initial_h", firstUnits(hIn)},
                           {"initial_c", firstUnits(cIn)}},
                          3);
  auto widen = [&](const Var& state, const Var& input) {
    const Var head = b.op("reshape", {{"x", state}, {"shape", ints({1, 1, kLstmUnits})}});
    const Var rest = sliceOf(b, input, {0, 0, kLstmUnits}, {1, 1, stateSize});
    const Var layer0 = b.op("concat", {{"values", tuple({head, rest})}, {"axis", -1}});
    if (layers == 1) return layer0;
    const Var others = sliceOf(b, input, {1, 0, 0}, {layers, 1, stateSize});
    return b.op("concat", {{"values", tuple({layer0, others})}, {"axis", 0}});
  };
  LstmPredictionNetwork net;
  net.hOut = widen(lstm[1], hIn);
  net.cOut = widen(lstm[2], cIn);
  net.target = b.op("reshape", {{"x", toFloat(b, targets)}, {"shape", ints({1, 1, 1})}});
  net.output = b.op("reshape", {{"x", lstm[1]}, {"shape", ints({1, 1, kLstmUnits})}});
  return net;
}

Var scriptedChoice(ModelBuilder& b, const Var& encoderStep, const Var& lastToken) {
  const Var first = sliceOf(b, encoderStep, {0, 0, 0}, {1, 1, 1});
  const Var second = sliceOf(b, encoderStep, {0, 1, 0}, {1, 2, 1});
  const Var repeat = b.op("equal", {{"x", lastToken}, {"y", first}});
  return b.op("select", {{"cond", repeat}, {"a", second}, {"b", first}});
}

Var scriptRow(ModelBuilder& b, const std::vector<float>& table, int64_t rows, int64_t frames, const Var& counter) {
  const Var row = toInt(b, b.op("mod", {{"x", counter}, {"y", b.constant("rows", {static_cast<float>(rows)}, {1})}}));
  const Var scriptTable = b.constant("script", table, {rows, 2, frames});
  return b.op("gather", {{"x", scriptTable}, {"indices", row}, {"axis", 0}});
}

void writeTextFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

nlohmann::json digitWordVocabulary() {
  static const char* const kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  nlohmann::json vocabulary = nlohmann::json::object();
  for (int id = 0; id < 10; ++id) vocabulary[std::to_string(id)] = std::string("\u2581") + kWords[id];
  vocabulary["10"] = "s";
  return vocabulary;
}

}  // namespace sonveil::testing
