#include "sonveil/tts/varnel/testing/varnel_test_models.h"

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::Var;

// Every dimension fixed except the last, which takes any length from 1.
Var lastOpen(ModelBuilder& b, const std::string& name, DataType type, const Shape& shape) {
  Flexibility flex;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    flex.ranges.push_back(i + 1 == shape.size() ? std::pair<int64_t, int64_t>{1, -1} : std::pair{shape[i], shape[i]});
  }
  return b.input(name, type, shape, flex);
}

}  // namespace

void writeVarnelTextModel(const std::filesystem::path& folder, const std::vector<float>& durationTable) {
  ModelBuilder b;
  const Var ids = lastOpen(b, "input_ids", DataType::Int32, {1, 3});
  const Var table = b.constant("duration_table", durationTable, {static_cast<int64_t>(durationTable.size())});
  b.output("duration", b.op("gather", {{"x", table}, {"indices", ids}, {"axis", 0}}));
  const Var idsF = b.op("cast", {{"x", ids}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
  const Var row = b.op("expand_dims", {{"x", idsF}, {"axes", ints({1})}});  // [1, 1, n]
  b.output("d", b.op("tile", {{"x", row}, {"reps", ints({1, 224, 1})}}));
  const Var zero = b.op("mul", {{"x", row}, {"y", b.constant("zero", {0.0f}, {})}});
  b.output("asr_tok", b.op("tile", {{"x", zero}, {"reps", ints({1, 512, 1})}}));
  b.write(folder);
}

void writeVarnelAcousticModel(const std::filesystem::path& folder, bool framesFirst) {
  ModelBuilder b;
  const Var en = lastOpen(b, "en", DataType::Float32, {1, 224, 2});
  const Var asr = lastOpen(b, "asr", DataType::Float32, {1, 512, 2});
  const Var noise = lastOpen(b, "noise", DataType::Float32, {1, 1, 1200});
  const Var perFrame = b.op("reduce_mean", {{"x", en}, {"axes", ints({1})}, {"keep_dims", false}});  // [1, T]
  const Var column = b.op("expand_dims", {{"x", perFrame}, {"axes", ints({-1})}});
  const Var tiled = b.op("tile", {{"x", column}, {"reps", ints({1, 1, 600})}});
  const Var samples = b.op("reshape", {{"x", tiled}, {"shape", ints({1, 1, -1})}});
  const Var asrZero = b.op("mul", {{"x", b.op("reduce_sum", {{"x", asr}})}, {"y", b.constant("zero", {0.0f}, {})}});
  const Var audio = b.op("add", {{"x", b.op("add", {{"x", noise}, {"y", samples}})}, {"y", asrZero}});
  b.output("audio", framesFirst ? b.op("reshape", {{"x", audio}, {"shape", ints({-1, 600, 1})}}) : audio);
  b.write(folder);
}

}  // namespace sonveil::testing
