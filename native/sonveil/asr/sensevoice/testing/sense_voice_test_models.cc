#include "sonveil/asr/sensevoice/testing/sense_voice_test_models.h"

#include <vector>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;
using frame_models::bucketShapes;
using frame_models::bundle;
using frame_models::columns;
using frame_models::save;

void writeSenseVoiceEncoder(const std::filesystem::path& bundle, int vocabularySize, bool package,
                            const std::string& outputName) {
  ModelBuilder b;
  const Var speech = b.input("speech", DataType::Float32, {1, 128, SenseVoiceConfig::featureDim},
                             bucketShapes(SenseVoiceConfig::featureDim));
  b.input("speech_lengths", DataType::Int32, {1});
  const Var language = b.input("language", DataType::Int32, {1});
  const Var textnorm = b.input("textnorm", DataType::Int32, {1});
  const auto query = [&](const Var& id) {
    const Var hot = b.op("one_hot", {{"indices", id},
                                     {"one_hot_vector_size", vocabularySize},
                                     {"axis", -1},
                                     {"on_value", 1.0f},
                                     {"off_value", 0.0f}},
                         OutSpec{.dtype = "fp32"});
    return b.op("reshape", {{"x", hot}, {"shape", ints({1, 1, vocabularySize})}});
  };
  const Var empty = b.constant("empty_queries", std::vector<float>(static_cast<std::size_t>(2 * vocabularySize), 0.0f),
                               {1, 2, vocabularySize});
  std::vector<float> bias(static_cast<std::size_t>(vocabularySize), 0.0f);
  bias[1] = 0.01f;
  const Var body = b.op("add", {{"x", columns(b, speech, 0, vocabularySize)},
                                {"y", b.constant("padding_bias", bias, {vocabularySize})}});
  b.output(outputName, b.op("concat", {{"values", tuple({query(language), query(textnorm), empty, body})},
                                         {"axis", 1},
                                         {"interleave", false}}));
  save(b, bundle, package);
}

void writeSenseVoiceModels(const std::filesystem::path& folder, int vocabularySize) {
  std::filesystem::create_directories(folder);
  writeFramingPreprocessor(folder, "SenseVoicePreprocessor");
  for (const char* name : {"SenseVoiceSmall", "SenseVoiceSmall_int8", "SenseVoiceSmall_fp32"}) {
    writeSenseVoiceEncoder(bundle(folder, name), vocabularySize);
  }
}

}  // namespace sonveil::testing
