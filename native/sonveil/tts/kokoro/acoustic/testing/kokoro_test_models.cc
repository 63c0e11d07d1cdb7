#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

namespace fs = std::filesystem;
using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::tuple;
using coreml::testing::Var;

// Every dimension fixed except `open`, which takes any length from `lower` (the declared
// default).
Flexibility openDim(const Shape& shape, std::size_t open, std::int64_t lower) {
  Flexibility flex;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    flex.ranges.push_back(i == open ? std::pair<int64_t, int64_t>{lower, -1} : std::pair{shape[i], shape[i]});
  }
  return flex;
}
Var openInput(ModelBuilder& b, const std::string& name, DataType type, const Shape& shape, std::size_t open,
              std::int64_t lower = 1) {
  return b.input(name, type, shape, openDim(shape, open, lower));
}

std::string constName() {
  static std::atomic<int> counter{0};
  return "k" + std::to_string(counter++);
}
Var scalar(ModelBuilder& b, float v) { return b.constant(constName(), {v}, {}); }
Var scalarInt(ModelBuilder& b, std::int32_t v) { return b.constantInt(constName(), {v}, {}); }

Var toFloat(ModelBuilder& b, const Var& x) {
  return b.op("cast", {{"x", x}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
}
Var toHalf(ModelBuilder& b, const Var& x) {
  return b.op("cast", {{"x", x}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
}
Var mul(ModelBuilder& b, const Var& x, const Var& y) { return b.op("mul", {{"x", x}, {"y", y}}); }
Var add(ModelBuilder& b, const Var& x, const Var& y) { return b.op("add", {{"x", x}, {"y", y}}); }
Var sumAll(ModelBuilder& b, const Var& x) { return b.op("reduce_sum", {{"x", x}}); }
Var meanOver(ModelBuilder& b, const Var& x, int axis) {
  return b.op("reduce_mean", {{"x", x}, {"axes", ints({axis})}, {"keep_dims", false}});
}

// 1000 x the sum of |x| where the mask is 0, plus the mask's sum: equals the number of open
// positions exactly when everything outside them is zero.
Var maskCheck(ModelBuilder& b, const Var& maskF, const Var& valuesF) {
  const Var closed = b.op("sub", {{"x", scalar(b, 1.0f)}, {"y", maskF}});
  const Var leaked = sumAll(b, mul(b, b.op("abs", {{"x", valuesF}}), closed));
  return add(b, sumAll(b, maskF), mul(b, leaked, scalar(b, 1000.0f)));
}

// [1, n] -> [1, n * repeat]: every value repeated `repeat` times.
Var repeatEach(ModelBuilder& b, const Var& row, std::int64_t repeat) {
  const Var column = b.op("expand_dims", {{"x", row}, {"axes", ints({-1})}});
  const Var tiled = b.op("tile", {{"x", column}, {"reps", ints({1, 1, repeat})}});
  return b.op("reshape", {{"x", tiled}, {"shape", ints({1, -1})}});
}

void save(const ModelBuilder& b, const fs::path& folder, bool package) {
  if (package) b.writePackage(folder);
  else b.write(folder);
}

}  // namespace

std::vector<float> identityDurationTable() {
  std::vector<float> table(178);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i);
  return table;
}

void writeKokoroAlbert(const fs::path& folder, std::optional<std::int64_t> bucket, bool package,
                       std::optional<std::int64_t> keptRows) {
  ModelBuilder b;
  const Shape shape{1, bucket.value_or(8)};
  const Var ids = bucket ? b.input("input_ids", DataType::Int32, shape) : openInput(b, "input_ids", DataType::Int32, shape, 1);
  const Var mask = bucket ? b.input("attention_mask", DataType::Int32, shape)
                          : openInput(b, "attention_mask", DataType::Int32, shape, 1);
  const Var idsF = toFloat(b, ids);
  const Var check = maskCheck(b, toFloat(b, mask), idsF);
  const Var column = b.op("expand_dims", {{"x", mul(b, idsF, scalar(b, 0.0f))}, {"axes", ints({-1})}});
  Var rows = b.op("tile", {{"x", add(b, column, check)}, {"reps", ints({1, 1, 768})}});
  if (keptRows) {
    rows = b.op("slice_by_index", {{"x", rows}, {"begin", ints({0, 0, 0})}, {"end", ints({1, *keptRows, 768})}});
  }
  b.output("bert_dur", rows);
  save(b, folder, package);
}

void writeKokoroPostAlbert(const fs::path& folder, const std::vector<float>& durationTable,
                           std::optional<std::int64_t> durationCount) {
  ModelBuilder b;
  const Var bert = openInput(b, "bert_dur", DataType::Float16, {1, 8, 768}, 1);
  const Var ids = openInput(b, "input_ids", DataType::Int32, {1, 8}, 1);
  openInput(b, "attention_mask", DataType::Int32, {1, 8}, 1);
  b.input("style_s", DataType::Float16, {1, 128});
  const Var speed = b.input("speed", DataType::Float16, {1});

  const Var table = b.constant("duration_table", durationTable, {static_cast<std::int64_t>(durationTable.size())});
  const Var raw = b.op("gather", {{"x", table}, {"indices", ids}, {"axis", 0}});  // [1, T]
  // Rows of the value T, T of them: their sum over rows of per-row means is T x T.
  const Var rowSum = sumAll(b, meanOver(b, toFloat(b, bert), 2));
  const Var tokens = toFloat(b, b.op("gather", {{"x", b.op("shape", {{"x", ids}})}, {"indices", scalarInt(b, 1)}, {"axis", 0}}));
  const Var check = b.op("real_div", {{"x", rowSum}, {"y", mul(b, tokens, tokens)}});
  Var duration = b.op("real_div", {{"x", mul(b, raw, check)}, {"y", toFloat(b, speed)}});
  if (durationCount) {
    duration = b.op("slice_by_index", {{"x", duration}, {"begin", ints({0, 0})}, {"end", ints({1, *durationCount})}});
  }
  b.output("duration", duration);
  const Var d = b.op("tile", {{"x", b.op("expand_dims", {{"x", toFloat(b, ids)}, {"axes", ints({-1})}})},
                              {"reps", ints({1, 1, 4})}});  // [1, T, 4]
  b.output("d", d);
  b.output("t_en", b.op("transpose", {{"x", d}, {"perm", ints({0, 2, 1})}}));
  b.write(folder);
}

void writeKokoroAlignment(const fs::path& folder) {
  ModelBuilder b;
  const Var durations = openInput(b, "pred_dur", DataType::Int32, {1, 8}, 1);
  openInput(b, "d", DataType::Float16, {1, 8, 4}, 1);
  openInput(b, "t_en", DataType::Float16, {1, 4, 8}, 2);
  const Var frames = b.op("reshape", {{"x", sumAll(b, durations)}, {"shape", ints({1})}});
  const Var shape = b.op("concat", {{"values", tuple({b.constantInt(constName(), {1, 4}, {2}), frames})}, {"axis", 0}});
  b.output("en", b.op("fill", {{"shape", shape}, {"value", scalar(b, 0.5f)}}, OutSpec{.dtype = "fp32"}));
  b.output("asr", b.op("fill", {{"shape", shape}, {"value", scalar(b, 0.5f)}}, OutSpec{.dtype = "fp32"}));
  b.write(folder);
}

void writeKokoroProsody(const fs::path& folder, bool f0PerFrame) {
  ModelBuilder b;
  const Var en = openInput(b, "en", DataType::Float16, {1, 4, 8}, 2);
  b.input("style_s", DataType::Float16, {1, 128});
  const Var m = meanOver(b, toFloat(b, en), 1);  // [1, F]
  const Var twice = b.op("concat", {{"values", tuple({m, m})}, {"axis", 1}});
  b.output("F0", mul(b, f0PerFrame ? m : twice, scalar(b, 240.0f)));
  b.output("N", twice);
  b.write(folder);
}

void writeKokoroNoise(const fs::path& folder) {
  ModelBuilder b;
  const Var f0 = openInput(b, "F0_curve", DataType::Float32, {1, 16}, 1);
  b.input("style_timbre", DataType::Float32, {1, 128});
  b.output("x_source_0", mul(b, f0, scalar(b, 0.001f)));
  b.output("x_source_1", mul(b, f0, scalar(b, 0.002f)));
  b.write(folder);
}

void writeKokoroVocoder(const fs::path& folder) {
  ModelBuilder b;
  const Var asr = openInput(b, "asr", DataType::Float16, {1, 4, 8}, 2);
  for (const char* name : {"F0_curve", "N_pred", "x_source_0", "x_source_1"}) {
    openInput(b, name, DataType::Float16, {1, 16}, 1);
  }
  b.input("style_timbre", DataType::Float16, {1, 128});
  b.output("x_pre", mul(b, repeatEach(b, meanOver(b, toFloat(b, asr), 1), 600), scalar(b, 0.2f)));
  b.write(folder);
}

void writeKokoroTail(const fs::path& folder, const std::string& outputName) {
  ModelBuilder b;
  const Var x = openInput(b, "x_pre", DataType::Float32, {1, 600}, 1);
  b.output(outputName, mul(b, x, scalar(b, 1.0f)));
  b.write(folder);
}

void writeLegacyChain(const fs::path& folder, const std::vector<float>& durationTable, const std::string& tailOutput) {
  writeKokoroAlbert(folder / "KokoroAlbert.mlmodelc");
  writeKokoroPostAlbert(folder / "KokoroPostAlbert.mlmodelc", durationTable);
  writeKokoroAlignment(folder / "KokoroAlignment.mlmodelc");
  writeKokoroProsody(folder / "KokoroProsody_v2.mlmodelc");
  writeKokoroNoise(folder / "KokoroNoise_v2.mlmodelc");
  writeKokoroVocoder(folder / "KokoroVocoder.mlmodelc");
  writeKokoroTail(folder / "KokoroTail_v2.mlmodelc", tailOutput);
}

void writeKokoroDecoder(const fs::path& folder, std::int64_t bucket, bool package) {
  ModelBuilder b;
  const Var asr = b.input("asr", DataType::Float16, {1, 4, bucket});
  const Var f0 = b.input("F0_curve", DataType::Float16, {1, 2 * bucket});
  b.input("N_pred", DataType::Float16, {1, 2 * bucket});
  b.input("style_timbre", DataType::Float16, {1, 128});
  const Var mask = b.input("mask", DataType::Float16, {1, 1, bucket});
  const Var check = maskCheck(b, toFloat(b, mask), toFloat(b, asr));
  const Var zeros = b.op("expand_dims", {{"x", mul(b, toFloat(b, f0), scalar(b, 0.0f))}, {"axes", ints({1})}});
  b.output("features", toHalf(b, add(b, zeros, check)));  // [1, 1, 2 x bucket]
  save(b, folder, package);
}

void writeKokoroSourceGenerator(const fs::path& folder, const SourceGeneratorSpec& spec, bool package) {
  ModelBuilder b;
  const int f = 8;  // default frames of the declared shapes
  const Var features = openInput(b, spec.refS ? "x_pre" : "features", DataType::Float16, {1, 1, 2 * f}, 2);
  const Var har = openInput(b, "har", DataType::Float32, {1, 22, 120 * f + 1}, 2);
  Var scale = scalar(b, 1.0f);
  if (spec.refS) {
    b.input("ref_s", DataType::Float32, {1, 256});
    Var masks = scalar(b, 0.0f);
    for (const auto& [name, length] : std::vector<std::pair<std::string, int>>{
             {"mask", 2 * f}, {"mask_x10", 20 * f}, {"mask_x60", 120 * f + 1}}) {
      masks = add(b, masks, b.op("reduce_mean", {{"x", openInput(b, name, DataType::Float32, {1, 1, length}, 2)}}));
    }
    scale = mul(b, scale, mul(b, masks, scalar(b, 1.0f / 3)));  // 1 when every mask is all ones
  } else {
    b.input("style_timbre", DataType::Float16, {1, 128});
  }
  if (spec.weightsChannelFirst) {
    for (const auto& [name, length] : std::vector<std::pair<std::string, int>>{{"weights_x10", 20 * f},
                                                                             {"weights_x60", 120 * f + 1}}) {
      const Shape shape = *spec.weightsChannelFirst ? Shape{1, 1, length} : Shape{1, length, 1};
      // A channel-last model declares a time axis longer than 1 in the middle.
      const Var w = openInput(b, name, DataType::Float16, shape, *spec.weightsChannelFirst ? 2 : 1, 2);
      scale = mul(b, scale, mul(b, b.op("reduce_mean", {{"x", toFloat(b, w)}}), scalar(b, 1024.0f)));
    }
  }
  const Var harZero = mul(b, b.op("reduce_mean", {{"x", har}}), scalar(b, 0.0f));
  const Var value = meanOver(b, toFloat(b, features), 1);  // [1, 2 x frames]
  const Var samples = add(b, mul(b, repeatEach(b, value, 300), scale), harZero);
  b.output(spec.output, samples);
  save(b, folder, package);
}

void writeNativeSourceParameters(const fs::path& file) {
  std::vector<float> weights{0.5f, 0.25f, 0.12f, 0.06f, 0.03f, 0.02f, 0.01f, 0.006f, 0.004f};
  std::vector<float> real, imag;
  for (int k = 0; k < 11; ++k) {
    for (int n = 0; n < 20; ++n) {
      const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / 20);
      const double angle = 2 * std::numbers::pi * k * n / 20;
      real.push_back(static_cast<float>(window * std::cos(angle)));
      imag.push_back(static_cast<float>(-window * std::sin(angle)));
    }
  }
  const nlohmann::json json{
      {"linear_weights", weights}, {"linear_bias", 0.01f}, {"real_basis", real}, {"imag_basis", imag}};
  fs::create_directories(file.parent_path());
  std::ofstream(file) << json.dump();
}

void writeV3BaseFolder(const fs::path& folder, const std::vector<float>& durationTable,
                       std::optional<std::int64_t> durationCount) {
  writeKokoroAlbert(folder / "KokoroAlbert.mlmodelc");
  writeKokoroPostAlbert(folder / "KokoroPostAlbert.mlmodelc", durationTable, durationCount);
  writeKokoroAlignment(folder / "KokoroAlignment.mlmodelc");
  writeKokoroProsody(folder / "KokoroProsody_v2.mlmodelc");
  writeKokoroNoise(folder / "KokoroNoise_v2.mlmodelc");
  writeKokoroVocoder(folder / "KokoroVocoder.mlmodelc");
  writeKokoroTail(folder / "KokoroTail_v2.mlmodelc");
}

void writeV3FastFolder(const fs::path& folder, const std::vector<std::int64_t>& albertBuckets,
                       const SourceGeneratorSpec& sourceGenerator, bool packages) {
  const std::string extension = packages ? ".mlpackage" : ".mlmodelc";
  for (std::int64_t bucket : albertBuckets) {
    writeKokoroAlbert(folder / ("KokoroAlbert_" + std::to_string(bucket) + extension), bucket, packages);
  }
  writeKokoroSourceGenerator(folder / ("KokoroSourceGenerator" + extension), sourceGenerator, packages);
  writeNativeSourceParameters(folder / "native-source.json");
}

void writeV3DecoderFolder(const fs::path& folder, const std::vector<std::int64_t>& decoderBuckets, bool packages) {
  const std::string extension = packages ? ".mlpackage" : ".mlmodelc";
  for (std::int64_t bucket : decoderBuckets) {
    writeKokoroDecoder(folder / ("KokoroDecoderPre_" + std::to_string(bucket) + extension), bucket, packages);
  }
}

}  // namespace sonveil::testing
