#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"

#include <atomic>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

const Flexibility kRow = {.ranges = {{1, 1}, {1, -1}}};         // [1, 1...]
const Flexibility kSquare = {.ranges = {{1, 1}, {1, -1}, {1, -1}}};  // [1, 1..., 1...]

// Constants are named as given: number them.
std::string constName() {
  static std::atomic<int> counter{0};
  std::string name = "k";
  name += std::to_string(counter++);
  return name;
}
Var scalarF(ModelBuilder& b, float v) { return b.constant(constName(), {v}, {}); }
Var scalarI(ModelBuilder& b, std::int32_t v) { return b.constantInt(constName(), {v}, {}); }

Var toFloat(ModelBuilder& b, const Var& x) {
  return b.op("cast", {{"x", x}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
}
Var toInt(ModelBuilder& b, const Var& x) {
  return b.op("cast", {{"x", x}, {"dtype", "int32"}}, OutSpec{.dtype = "int32"});
}

// Dimension `axis` of x's shape as an int32 scalar.
Var dim(ModelBuilder& b, const Var& x, int axis) {
  return b.op("gather", {{"x", b.op("shape", {{"x", x}})}, {"indices", scalarI(b, axis)}, {"axis", 0}});
}

// Element [0, 0] of a rank-2 tensor as a scalar.
Var first(ModelBuilder& b, const Var& x) {
  auto row = b.op("gather", {{"x", x}, {"indices", scalarI(b, 0)}, {"axis", 0}});
  return b.op("gather", {{"x", row}, {"indices", scalarI(b, 0)}, {"axis", 0}});
}

Var oneHot(ModelBuilder& b, const Var& index, std::int64_t depth) {
  return b.op(
      "one_hot",
      {{"indices", index}, {"one_hot_vector_size", depth}, {"axis", -1}, {"on_value", 1.0f}, {"off_value", 0.0f}},
      OutSpec{.dtype = "fp32"});
}

// [1, rows, depth] logits: `last` (fp32 [depth] or [1, depth]) on the row where isLast is set,
// a one-hot of `wrongId` elsewhere. isLast: bool [1, rows].
Var rowsLogits(ModelBuilder& b, const Var& isLast, const Var& last, std::int64_t depth, std::int32_t wrongId) {
  auto lastF = b.op("expand_dims", {{"x", toFloat(b, isLast)}, {"axes", coreml::testing::ints({-1})}});  // [1, rows, 1]
  auto notLast = b.op("sub", {{"x", scalarF(b, 1.0f)}, {"y", lastF}});
  std::vector<float> wrong(static_cast<std::size_t>(depth), 0.0f);
  wrong.at(static_cast<std::size_t>(wrongId)) = 5.0f;
  auto wrongRow = b.constant("wrong_row", wrong, {1, 1, depth});
  auto lastRow = b.op("reshape", {{"x", last}, {"shape", coreml::testing::ints({1, 1, depth})}});
  return b.op("add", {{"x", b.op("mul", {{"x", lastF}, {"y", lastRow}})},
                      {"y", b.op("mul", {{"x", notLast}, {"y", wrongRow}})}});
}

// Row `step` (clipped to the table) of a picks table as one-hot scores.
Var tableRow(ModelBuilder& b, const std::vector<std::int32_t>& picks, std::int64_t depth, const Var& step) {
  auto table = b.constantInt("picks", picks, {static_cast<std::int64_t>(picks.size())});
  auto clipped = b.op("minimum", {{"x", step}, {"y", scalarI(b, static_cast<std::int32_t>(picks.size()) - 1)}});
  return oneHot(b, b.op("gather", {{"x", table}, {"indices", clipped}, {"axis", 0}}), depth);
}

}  // namespace

void writeG2PEncoder(const std::filesystem::path& folder) {
  ModelBuilder b;
  auto ids = b.input("input_ids", DataType::Int32, {1, 1}, kRow);
  b.output("encoder_hidden_states", toFloat(b, ids));
  b.write(folder);
}

void writeG2PCopyDecoder(const std::filesystem::path& folder, const G2PCopyDecoderSpec& spec) {
  ModelBuilder b;
  auto dec = b.input("decoder_input_ids", DataType::Int32, {1, 1}, kRow);
  auto enc = b.input("encoder_hidden_states", DataType::Float32, {1, 1}, kRow);
  auto pos = b.input("position_ids", DataType::Int32, {1, 1}, kRow);
  auto mask = b.input("causal_mask", DataType::Float32, {1, 1, 1}, kSquare);

  auto li = dim(b, dec, 1);
  auto lf = toFloat(b, li);
  auto half = scalarF(b, 0.5f);
  auto sumPos = b.op("reduce_sum", {{"x", toFloat(b, pos)}});
  auto expPos = b.op("mul", {{"x", b.op("mul", {{"x", lf}, {"y", b.op("add", {{"x", lf}, {"y", scalarF(b, 3)}})}})},
                             {"y", half}});
  auto masked = b.op("real_div", {{"x", b.op("reduce_sum", {{"x", mask}})}, {"y", scalarF(b, -10000.0f)}});
  auto expMask = b.op("mul", {{"x", b.op("mul", {{"x", lf}, {"y", b.op("sub", {{"x", lf}, {"y", scalarF(b, 1)}})}})},
                              {"y", half}});
  auto firstIds = b.op("sub", {{"x", toFloat(b, first(b, dec))}, {"y", first(b, enc)}});
  auto err = b.op("add", {{"x", b.op("sub", {{"x", sumPos}, {"y", expPos}})},
                          {"y", b.op("add", {{"x", b.op("mul", {{"x", b.op("sub", {{"x", masked}, {"y", expMask}})},
                                                                {"y", scalarF(b, 3)}})},
                                             {"y", b.op("mul", {{"x", firstIds}, {"y", scalarF(b, 7)}})}})}});
  auto n = toFloat(b, dim(b, enc, 1));
  auto index = b.op("add", {{"x", lf}, {"y", err}});
  index = b.op("maximum", {{"x", b.op("minimum", {{"x", index}, {"y", b.op("sub", {{"x", n}, {"y", scalarF(b, 1)}})}})},
                           {"y", scalarF(b, 0)}});
  auto id = toInt(b, b.op("gather", {{"x", enc}, {"indices", toInt(b, index)}, {"axis", 1}}));  // [1]
  auto eos = scalarI(b, spec.eos);
  auto pick = b.op("select", {{"cond", b.op("equal", {{"x", id}, {"y", eos}})},
                              {"a", eos},
                              {"b", b.op("add", {{"x", id}, {"y", scalarI(b, spec.shift)}})}});
  auto isLast = b.op("equal", {{"x", pos}, {"y", b.op("add", {{"x", li}, {"y", scalarI(b, 1)}})}});
  b.output("logits", rowsLogits(b, isLast, oneHot(b, pick, spec.vocabSize), spec.vocabSize, spec.wrongId));
  b.write(folder);
}

void writeG2PTableDecoder(const std::filesystem::path& folder, const std::vector<std::int32_t>& picks,
                          std::int64_t vocabSize, LogitsForm form) {
  ModelBuilder b;
  auto dec = b.input("decoder_input_ids", DataType::Int32, {1, 1}, kRow);
  b.input("encoder_hidden_states", DataType::Float32, {1, 1}, kRow);
  auto pos = b.input("position_ids", DataType::Int32, {1, 1}, kRow);
  b.input("causal_mask", DataType::Float32, {1, 1, 1}, kSquare);
  auto step = b.op("sub", {{"x", dim(b, dec, 1)}, {"y", scalarI(b, 1)}});
  auto row = tableRow(b, picks, vocabSize, step);
  auto anyRow = b.op("greater", {{"x", pos}, {"y", scalarI(b, -1)}});  // every row
  auto logits = rowsLogits(b, anyRow, row, vocabSize, 0);
  switch (form) {
    case LogitsForm::regular: b.output("logits", logits); break;
    case LogitsForm::scalar: b.output("logits", b.op("reduce_sum", {{"x", logits}})); break;
    case LogitsForm::missing: b.output("scores", logits); break;
  }
  b.write(folder);
}

void writeMultilingualEncoder(const std::filesystem::path& folder) {
  ModelBuilder b;
  auto ids = b.input("input_ids", DataType::Int32, {1, 1}, kRow);
  auto mask = b.input("attention_mask", DataType::Int32, {1, 1}, kRow);
  b.output("last_hidden_state", toFloat(b, b.op("mul", {{"x", ids}, {"y", mask}})));
  b.write(folder);
}

void writeMultilingualCopyDecoder(const std::filesystem::path& folder, std::int32_t wrongId) {
  constexpr std::int64_t kVocab = 260;
  ModelBuilder b;
  auto dec = b.input("decoder_input_ids", DataType::Int32, {1, 1}, kRow);
  auto enc = b.input("encoder_hidden_states", DataType::Float32, {1, 1}, kRow);
  auto mask = b.input("encoder_attention_mask", DataType::Int32, {1, 1}, kRow);

  auto ni = dim(b, dec, 1);
  auto n = dim(b, enc, 1);
  auto err = b.op("add", {{"x", b.op("mul", {{"x", first(b, dec)}, {"y", scalarI(b, 7)}})},
                          {"y", b.op("mul", {{"x", b.op("sub", {{"x", b.op("reduce_sum", {{"x", mask}})}, {"y", n}})},
                                             {"y", scalarI(b, 3)}})}});
  auto index = b.op("add", {{"x", b.op("sub", {{"x", ni}, {"y", scalarI(b, 1)}})}, {"y", err}});
  auto past = b.op("greater_equal", {{"x", index}, {"y", n}});
  auto clipped =
      b.op("maximum", {{"x", b.op("minimum", {{"x", index}, {"y", b.op("sub", {{"x", n}, {"y", scalarI(b, 1)}})}})},
                       {"y", scalarI(b, 0)}});
  auto value = toInt(b, b.op("gather", {{"x", enc}, {"indices", clipped}, {"axis", 1}}));  // [1]
  auto pick = b.op("select", {{"cond", past}, {"a", scalarI(b, 1)}, {"b", value}});
  auto rows = b.op("range_1d", {{"start", scalarI(b, 0)}, {"end", ni}, {"step", scalarI(b, 1)}});
  auto isLast =
      b.op("expand_dims", {{"x", b.op("equal", {{"x", rows}, {"y", b.op("sub", {{"x", ni}, {"y", scalarI(b, 1)}})}})},
                           {"axes", coreml::testing::ints({0})}});
  b.output("logits", rowsLogits(b, isLast, oneHot(b, pick, kVocab), kVocab, wrongId));
  b.write(folder);
}

void writeMultilingualTableDecoder(const std::filesystem::path& folder, const std::vector<std::int32_t>& picks,
                                   std::int64_t vocabSize) {
  ModelBuilder b;
  auto dec = b.input("decoder_input_ids", DataType::Int32, {1, 1}, kRow);
  b.input("encoder_hidden_states", DataType::Float32, {1, 1}, kRow);
  b.input("encoder_attention_mask", DataType::Int32, {1, 1}, kRow);
  auto step = b.op("sub", {{"x", dim(b, dec, 1)}, {"y", scalarI(b, 1)}});
  auto anyRow = b.op("greater", {{"x", dec}, {"y", scalarI(b, -1000)}});
  b.output("logits", rowsLogits(b, anyRow, tableRow(b, picks, vocabSize, step), vocabSize, 0));
  b.write(folder);
}

}  // namespace sonveil::testing
