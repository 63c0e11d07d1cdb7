#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::bools;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::tuple;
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
  for (int bucket : ParaformerConfig::encoderBuckets) flex.enumeratedShapes.push_back({1, bucket, width});
  return flex;
}

}  // namespace frame_models

using namespace frame_models;

void writeParaformerCifAlphas(const std::filesystem::path& bundle, const std::string& outputName) {
  ModelBuilder b;
  const Var encOut = b.input("enc_out", DataType::Float32, {1, 128, ParaformerConfig::encoderDim},
                             bucketShapes(ParaformerConfig::encoderDim));
  const Var last = columns(b, encOut, ParaformerConfig::encoderDim - 1, ParaformerConfig::encoderDim);
  b.output(outputName, b.op("reshape", {{"x", last}, {"shape", ints({1, -1})}}));
  b.write(bundle);
}

void writeParaformerDecoder(const std::filesystem::path& bundle, int vocabularySize, const std::string& outputName) {
  ModelBuilder b;
  b.input("enc", DataType::Float32, {1, ParaformerConfig::decoderEncFrames, ParaformerConfig::encoderDim});
  b.input("elen", DataType::Int32, {1});
  const Var ac = b.input("ac", DataType::Float32, {1, ParaformerConfig::decoderMaxTokens, ParaformerConfig::encoderDim});
  b.input("tn", DataType::Int32, {1});
  b.output(outputName, columns(b, ac, 0, vocabularySize));
  b.write(bundle);
}

void writeFramingPreprocessor(const std::filesystem::path& folder, const std::string& name, bool package,
                              const std::string& outputName) {
  ModelBuilder b;
  const Var waveform = b.input("waveform", DataType::Float32, {1, kSamplesPerTestFrame},
                               Flexibility{.ranges = {{1, 1}, {1, -1}}});
  const Var scale = b.constant("unscale", {1.0f / ParaformerConfig::waveformScale}, {1});
  const Var samples = b.op("mul", {{"x", waveform}, {"y", scale}});
  const Var framed = b.op("reshape", {{"x", samples}, {"shape", ints({1, -1, kSamplesPerTestFrame})}});
  b.output(outputName, columns(b, framed, 0, ParaformerConfig::featureDim));
  save(b, folder / (name + (package ? ".mlpackage" : ".mlmodelc")), package);
}

void writeParaformerEncoder(const std::filesystem::path& bundle, bool halfOutput, bool package,
                            const std::string& outputName) {
  ModelBuilder b;
  const Var speech = b.input("speech", DataType::Float32, {1, 128, ParaformerConfig::featureDim},
                             bucketShapes(ParaformerConfig::featureDim));
  b.input("speech_lengths", DataType::Int32, {1});
  Var encOut = columns(b, speech, 0, ParaformerConfig::encoderDim);
  if (halfOutput) encOut = b.op("cast", {{"x", encOut}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
  b.output(outputName, encOut);
  save(b, bundle, package);
}

void writeParaformerModels(const std::filesystem::path& folder, int vocabularySize) {
  std::filesystem::create_directories(folder);
  writeFramingPreprocessor(folder, "ParaformerPreprocessor");
  writeParaformerEncoder(bundle(folder, "ParaformerEncoder"), false);
  writeParaformerEncoder(bundle(folder, "ParaformerEncoder_int8"), true);
  writeParaformerCifAlphas(bundle(folder, "ParaformerCifAlphas"), "alphas");
  writeParaformerDecoder(bundle(folder, "ParaformerDecoder"), vocabularySize, "logits");
  writeParaformerDecoder(bundle(folder, "ParaformerDecoder_int8"), vocabularySize, "logits");
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

void writeVocabularyArray(const std::filesystem::path& folder, const std::vector<std::string>& pieces) {
  writeText(folder / "vocab.json", nlohmann::json(pieces).dump());
}

std::vector<float> silentFrames(int frames) {
  return std::vector<float>(static_cast<std::size_t>(frames) * kSamplesPerTestFrame, 0.0f);
}

}  // namespace sonveil::testing
