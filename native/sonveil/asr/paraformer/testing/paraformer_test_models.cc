#include "sonveil/asr/paraformer/testing/paraformer_test_models.h"

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::tuple;
using coreml::testing::Var;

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

}  // namespace sonveil::testing
