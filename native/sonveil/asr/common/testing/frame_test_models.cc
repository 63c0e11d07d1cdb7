#include "sonveil/asr/common/testing/frame_test_models.h"


#include <nlohmann/json.hpp>

#include "sonveil/asr/common/lfr_front_end.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::bools;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::Var;

namespace frame_models {

void save(const ModelBuilder& b, const std::filesystem::path& bundle, bool package) {
  if (package) {
    b.writePackage(bundle);
  } else {
    b.write(bundle);
  }
}

std::filesystem::path bundle(const std::filesystem::path& folder, const std::string& name) {
  return folder / (name + ".mlmodelc");
}

Var columns(ModelBuilder& b, const Var& x, int64_t from, int64_t to) {
  return b.op("slice_by_index", {{"x", x},
                                 {"begin", ints({0, 0, from})},
                                 {"end", ints({1, 0, to})},
                                 {"end_mask", bools({true, true, false})}});
}

Flexibility bucketShapes(int64_t width) {
  Flexibility flex;
  for (int bucket : LfrFrontEnd::buckets) flex.enumeratedShapes.push_back({1, bucket, width});
  return flex;
}

}  // namespace frame_models

void writeFramingPreprocessor(const std::filesystem::path& folder, const std::string& name, bool package,
                              const std::string& outputName) {
  ModelBuilder b;
  const Var waveform = b.input("waveform", DataType::Float32, {1, kSamplesPerTestFrame},
                               Flexibility{.ranges = {{1, 1}, {1, -1}}});
  const Var scale = b.constant("unscale", {1.0f / LfrFrontEnd::waveformScale}, {1});
  const Var samples = b.op("mul", {{"x", waveform}, {"y", scale}});
  const Var framed = b.op("reshape", {{"x", samples}, {"shape", ints({1, -1, kSamplesPerTestFrame})}});
  b.output(outputName, frame_models::columns(b, framed, 0, LfrFrontEnd::featureDim));
  frame_models::save(b, folder / (name + (package ? ".mlpackage" : ".mlmodelc")), package);
}

void writeVocabularyArray(const std::filesystem::path& folder, const std::vector<std::string>& pieces) {
  writeTextFile(folder / "vocab.json", nlohmann::json(pieces).dump());
}

std::vector<float> silentFrames(int frames) {
  return std::vector<float>(static_cast<std::size_t>(frames) * kSamplesPerTestFrame, 0.0f);
}

}  // namespace sonveil::testing
