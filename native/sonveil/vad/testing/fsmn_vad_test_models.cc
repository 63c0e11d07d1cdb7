#include "sonveil/vad/testing/fsmn_vad_test_models.h"

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::tuple;
using coreml::testing::Var;

void writeFsmnTestModels(const std::filesystem::path& folder, const FsmnTestModelOptions& options) {
  std::filesystem::create_directories(folder);
  {
    ModelBuilder b;
    const Var waveform = b.input("waveform", DataType::Float32, {1, 160},
                                 Flexibility{.ranges = {{1, 1}, {1, -1}}});
    const Var normalized =
        b.op("mul", {{"x", waveform}, {"y", b.constant("inv", {1.0f / 32768.0f}, {1})}});
    const Var frames = b.op("reshape", {{"x", normalized}, {"shape", ints({1, -1, 160})}});
    const Var squares = b.op("mul", {{"x", frames}, {"y", frames}});
    const Var energy =
        b.op("reduce_mean", {{"x", squares}, {"axes", ints({-1})}, {"keep_dims", true}});
    b.output(options.featuresOutput, b.op("tile", {{"x", energy}, {"reps", ints({1, 1, 400})}}));
    if (options.packages) b.writePackage(folder / "FsmnVadPreprocessor.mlpackage");
    else b.write(folder / "FsmnVadPreprocessor.mlmodelc");
  }
  {
    ModelBuilder b;
    const Var feats = b.input("feats", DataType::Float32, {1, 512, 400},
                              Flexibility{.ranges = {{1, 1}, {1, 3072}, {400, 400}}});
    const Var energy = b.op("slice_by_size",
                            {{"x", feats}, {"begin", ints({0, 0, 0})}, {"size", ints({1, -1, 1})}});
    const Var shifted = b.op("add", {{"x", energy}, {"y", b.constant("offset", {-0.001f}, {1})}});
    const Var silence = b.op(
        "sigmoid", {{"x", b.op("mul", {{"x", shifted}, {"y", b.constant("scale", {-1000.0f}, {1})}})}});
    const Var speech = b.op("sub", {{"x", b.constant("one", {1.0f}, {1})}, {"y", silence}});
    b.output(options.scoresOutput,
             b.op("concat", {{"values", tuple({silence, speech})}, {"axis", -1}}));
    if (options.packages) b.writePackage(folder / "FsmnVad.mlpackage");
    else b.write(folder / "FsmnVad.mlmodelc");
  }
}

}  // namespace sonveil::testing
