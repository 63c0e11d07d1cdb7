#include "sonveil/tts/moravin/testing/moravin_test_models.h"

#include <string>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/tts/moravin/moravin_constants.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::ints;

}  // namespace

void writeMoravinEncoder(const std::filesystem::path& bundle, const MoravinEncoderSpec& spec) {
  ModelBuilder b;
  auto tokens = b.input("tokens", DataType::Int32, {1, 512});
  b.input("x_mask", DataType::Float32, {1, 1, 512});
  // A zero taken from the input keeps the outputs from being plain constants.
  auto zero = b.op("mul", {{"x", b.op("cast", {{"x", tokens}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"})},
                           {"y", b.constant("zero", {0.0f}, {})}});
  auto zeroScalar = b.op("reduce_sum", {{"x", zero}, {"keep_dims", false}});
  const int64_t c = spec.channels;
  const int64_t width = spec.shortPrior ? 511 : 512;
  std::vector<float> mP = spec.mP;
  if (spec.shortPrior) {
    mP.clear();
    for (int64_t ch = 0; ch < c; ++ch) {
      mP.insert(mP.end(), spec.mP.begin() + ch * 512, spec.mP.begin() + ch * 512 + 511);
    }
  }
  b.output("m_p", b.op("add", {{"x", b.constant("m_p_values", mP, {1, c, width})}, {"y", zeroScalar}}));
  b.output("logs_p", b.op("add", {{"x", b.constant("logs_p_values", spec.logsP, {1, c, 512})}, {"y", zeroScalar}}));
  b.output("logw", b.op("add", {{"x", b.constant("logw_values", spec.logw, {1, 1, 512})}, {"y", zeroScalar}}));
  b.write(bundle);
}

void writeMoravinSynthesizer(const std::filesystem::path& bundle, int channels, int bucket, int repeats) {
  ModelBuilder b;
  auto z = b.input("z_p", DataType::Float32, {1, channels, bucket});
  b.input("y_mask", DataType::Float32, {1, 1, bucket});
  auto flat = b.op("reshape", {{"x", z}, {"shape", ints({-1})}});
  b.output("audio", b.op("tile", {{"x", flat}, {"reps", ints({repeats})}}));
  b.write(bundle);
}

void writeMoravinModels(const std::filesystem::path& folder, const MoravinEncoderSpec& spec) {
  writeMoravinEncoder(folder / "encoder.mlmodelc", spec);
  for (int bucket : MoravinConstants::frameBuckets()) {
    writeMoravinSynthesizer(folder / ("synthesizer_f" + std::to_string(bucket) + ".mlmodelc"), spec.channels, bucket);
  }
}

}  // namespace sonveil::testing
