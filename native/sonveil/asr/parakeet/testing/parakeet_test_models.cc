#include "sonveil/asr/parakeet/testing/parakeet_test_models.h"

#include <algorithm>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/model_loader.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

namespace {

constexpr int64_t kWindow = 240000;
constexpr int64_t kFrames = 188;

// The scripted encoder output, gated by whether `declared` is an accepted length.
Var scriptedOutput(ModelBuilder& b, AsrModelVersion version, const SyntheticParakeetOptions& o, const Var& declared) {
  const int64_t H = version.encoderHiddenSize();
  std::vector<ScriptedFrame> frames(kFrames, blankFrame(version));
  for (size_t i = 0; i < o.frames.size() && i < frames.size(); ++i) frames[i] = o.frames[i];
  const auto scripted = scriptedEncoderOutput(frames, H)->toFloatVector();
  if (o.acceptedLengths.empty()) return b.constant("frames", scripted, {1, H, kFrames});
  const auto blanks = scriptedEncoderOutput(std::vector<ScriptedFrame>(kFrames, blankFrame(version)), H)->toFloatVector();
  std::vector<float> difference(scripted.size());
  for (size_t i = 0; i < scripted.size(); ++i) difference[i] = scripted[i] - blanks[i];
  std::vector<int32_t> accepted(o.acceptedLengths.begin(), o.acceptedLengths.end());
  auto hits = b.op("equal", {{"x", declared},
                             {"y", b.constantInt("accepted", accepted, {static_cast<int64_t>(accepted.size())})}});
  auto gate = b.op("reduce_max", {{"x", b.op("cast", {{"x", hits}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"})},
                                  {"axes", ints({0})},
                                  {"keep_dims", true}});
  auto scaled = b.op("mul", {{"x", b.constant("difference", difference, {1, H, kFrames})}, {"y", gate}});
  return b.op("add", {{"x", b.constant("blanks", blanks, {1, H, kFrames})}, {"y", scaled}});
}

// The encoder output of `tokensFromAudio` from the window's samples ([1, 240000]).
Var outputFromAudio(ModelBuilder& b, AsrModelVersion version, const Var& audio, int64_t blindFrames) {
  const int64_t H = version.encoderHiddenSize();
  auto padded = b.op("pad", {{"x", audio}, {"pad", ints({0, kFrames * 1280 - kWindow})}});
  auto frames = b.op("reshape", {{"x", padded}, {"shape", ints({kFrames, 1280})}});
  auto level = b.op("reduce_mean", {{"x", frames}, {"axes", ints({1})}, {"keep_dims", false}});
  auto value = b.op("round", {{"x", b.op("mul", {{"x", level}, {"y", 1000.0f}})}});
  auto blank = b.constant("blank_row", std::vector<float>(kFrames, static_cast<float>(version.blankId())), {kFrames});
  std::vector<float> hearing(kFrames, 1.0f);
  for (int64_t f = 0; f < kFrames; ++f) {
    if (f < blindFrames || f >= 187 - blindFrames) hearing[static_cast<size_t>(f)] = 0.0f;
  }
  auto heard = b.op("mul", {{"x", value}, {"y", b.constant("hearing", hearing, {kFrames})}});
  auto token = b.op("select", {{"cond", b.op("greater", {{"x", heard}, {"y", 0.5f}})}, {"a", value}, {"b", blank}});
  auto probability = b.constant("probability_row", std::vector<float>(kFrames, 0.9f), {kFrames});
  auto bin = b.constant("bin_row", std::vector<float>(kFrames, 1.0f), {kFrames});
  // Channels: token, probability, duration bin, then top-K ids (the label, the blank) with
  // zero logits.
  auto rows = b.op("stack", {{"values", coreml::testing::tuple({token, probability, bin, token, blank})}, {"axis", 0}});
  auto full = b.op("pad", {{"x", rows}, {"pad", ints({0, H - 5, 0, 0})}});
  return b.op("reshape", {{"x", full}, {"shape", ints({1, H, kFrames})}});
}

Var ceilDiv(ModelBuilder& b, const Var& x, int64_t by) {
  auto shifted = b.op("add", {{"x", x}, {"y", b.constantInt("bias_" + std::to_string(by), {static_cast<int32_t>(by - 1)}, {1})}});
  return b.op("floor_div", {{"x", shifted}, {"y", b.constantInt("by_" + std::to_string(by), {static_cast<int32_t>(by)}, {1})}});
}

}  // namespace

ScriptedFrame blankFrame(AsrModelVersion version) { return {version.blankId(), 0.95f, 1}; }

std::vector<float> wordAudio(int64_t sampleCount, const std::vector<FrameWord>& words) {
  std::vector<float> samples(static_cast<size_t>(sampleCount), 0.0f);
  for (const FrameWord& w : words) {
    const int64_t begin = std::min(w.frame * 1280, sampleCount);
    const int64_t end = std::min(begin + 1280, sampleCount);
    std::fill(samples.begin() + begin, samples.begin() + end, static_cast<float>(w.token) / 1000.0f);
  }
  return samples;
}

void writeSyntheticParakeetSet(const std::filesystem::path& folder, AsrModelVersion version,
                               const SyntheticParakeetOptions& o) {
  std::filesystem::create_directories(folder);
  {
    ModelBuilder b;
    auto audio = b.input("audio_signal", DataType::Float32, {1, kWindow});
    auto length = b.input("audio_length", DataType::Int32, {1});
    if (version.hasFusedEncoder()) {
      b.output("encoder", o.tokensFromAudio ? outputFromAudio(b, version, audio, o.edgeBlindFrames) : scriptedOutput(b, version, o, length));
      b.output("encoder_length", ceilDiv(b, length, 1280));
    } else {
      b.output("mel", b.op("reshape", {{"x", audio}, {"shape", ints({1, 160, kWindow / 160})}}));
      b.output("mel_length",
               b.op("floor_div", {{"x", length}, {"y", b.constantInt("hop", {160}, {1})}}));
    }
    b.write(folder / version.preprocessorFile());
  }
  if (!version.hasFusedEncoder()) {
    ModelBuilder b;
    auto mel = b.input("mel", DataType::Float32, {1, 160, kWindow / 160});
    auto melLength = b.input("mel_length", DataType::Int32, {1});
    b.output("encoder", o.tokensFromAudio
                            ? outputFromAudio(b, version, b.op("reshape", {{"x", mel}, {"shape", ints({1, kWindow})}}),
                                              o.edgeBlindFrames)
                            : scriptedOutput(b, version, o, melLength));
    b.output("encoder_length", ceilDiv(b, melLength, 8));
    b.write(folder / *version.encoderFile(ParakeetEncoderPrecision::int8));
  }
  writeEchoDecoder(folder / version.decoderFile(), {.layers = version.decoderLayers()});
  writeScriptedJoint(folder / version.jointFile(),
                     {.hiddenSize = version.encoderHiddenSize(),
                      .topK = version.isV3Family() ? 2 : 0,
                      .probabilityFromDecoderStep = o.probabilityFromDecoderStep});
}

AsrModels loadSyntheticParakeetSet(const std::filesystem::path& folder, AsrModelVersion version,
                                   ParakeetVocabulary vocabulary) {
  AsrModels set;
  set.version = version;
  set.configuration = AsrModels::defaultConfiguration();
  set.preprocessor = ModelLoader::open(folder / version.preprocessorFile());
  if (!version.hasFusedEncoder()) {
    set.encoder = ModelLoader::open(folder / *version.encoderFile(ParakeetEncoderPrecision::int8));
  }
  set.decoder = ModelLoader::open(folder / version.decoderFile());
  set.joint = ModelLoader::open(folder / version.jointFile());
  set.vocabulary = std::move(vocabulary);
  return set;
}

}  // namespace sonveil::testing
