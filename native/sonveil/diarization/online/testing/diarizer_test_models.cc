#include "sonveil/diarization/online/testing/diarizer_test_models.h"

#include <cmath>
#include <numbers>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

namespace {

constexpr int kUsedSamples = kSegmentationFrames * kFrameSamples;  // 159030
constexpr int kHalf = 128;

Var slice(ModelBuilder& b, const Var& x, std::vector<int64_t> begin, std::vector<int64_t> end) {
  return b.op("slice_by_index", {{"x", x}, {"begin", ints(std::move(begin))}, {"end", ints(std::move(end))}});
}

// [589, 2]: the energies of voice A and voice B in each frame of `samples` ([1, 159030]).
Var bandEnergies(ModelBuilder& b, const Var& samples) {
  std::vector<float> basis;  // [270, 4]: sin A, cos A, sin B, cos B, scaled so that a tone of amplitude a gives a
  for (int n = 0; n < kFrameSamples; ++n) {
    for (int cycles : {5, 12}) {
      const double phase = 2 * std::numbers::pi * cycles * n / kFrameSamples;
      basis.push_back(static_cast<float>(std::sin(phase) * 2 / kFrameSamples));
      basis.push_back(static_cast<float>(std::cos(phase) * 2 / kFrameSamples));
    }
  }
  const Var frames = b.op("reshape", {{"x", samples}, {"shape", ints({kSegmentationFrames, kFrameSamples})}});
  const Var projected = b.op("matmul", {{"x", frames}, {"y", b.constant("basis", basis, {kFrameSamples, 4})}});
  const Var squared = b.op("mul", {{"x", projected}, {"y", projected}});
  return b.op("matmul", {{"x", squared}, {"y", b.constant("pairs", {1, 0, 1, 0, 0, 1, 0, 1}, {4, 2})}});
}

}  // namespace

void writeToneSegmentationModel(const std::filesystem::path& model, int classes, bool declareShape) {
  ModelBuilder b;
  const Var audio = b.input("audio", DataType::Float32, {1, 1, 160000});
  const Var samples = b.op("reshape", {{"x", slice(b, audio, {0, 0, 0}, {1, 1, kUsedSamples})}, {"shape", ints({1, kUsedSamples})}});
  const Var energies = bandEnergies(b, samples);
  const Var a = slice(b, energies, {0, 0}, {kSegmentationFrames, 1});
  const Var v = slice(b, energies, {0, 1}, {kSegmentationFrames, 2});
  const Var zero = b.op("mul", {{"x", a}, {"y", 0.0f}});
  const Var silence = b.op("add", {{"x", zero}, {"y", 0.001f}});
  const Var never = b.op("add", {{"x", zero}, {"y", -1e9f}});
  const Var aOnly = b.op("sub", {{"x", a}, {"y", v}});
  const Var bOnly = b.op("sub", {{"x", v}, {"y", a}});
  const Var both = b.op("sub", {{"x", b.op("mul", {{"x", b.op("minimum", {{"x", a}, {"y", v}})}, {"y", 1.5f}})},
                                {"y", b.op("abs", {{"x", aOnly}})}});
  std::vector<Var> scores = {silence, aOnly, bOnly, never, both, never, never};
  scores.resize(static_cast<std::size_t>(classes), never);
  const Var joined = b.op("concat", {{"values", tuple(scores)}, {"axis", 1}});
  OutSpec spec{.dtype = "fp32"};
  if (declareShape) spec.shape = coreml::testing::Shape{1, kSegmentationFrames, classes};
  const Var segments = b.op("reshape", {{"x", joined}, {"shape", ints({1, kSegmentationFrames, classes})}}, spec);
  b.output("segments", segments);
  b.write(model);
}

std::vector<float> toneVoiceDirection(int voice) {
  std::vector<float> direction(256, 0.0f);
  float squares = 0;
  for (int i = 0; i < kHalf; ++i) {
    const float value = 0.1f * static_cast<float>(1 + i % 7);
    direction[static_cast<std::size_t>(voice * kHalf + i)] = value;
    squares += value * value;
  }
  for (float& x : direction) x /= std::sqrt(squares);
  return direction;
}

void writeToneEmbeddingModel(const std::filesystem::path& model) {
  ModelBuilder b;
  const Var waveform = b.input("waveform", DataType::Float32, {3, 160000});
  const Var mask = b.input("mask", DataType::Float32, {3, kSegmentationFrames});
  const Var energies = bandEnergies(b, slice(b, waveform, {0, 0}, {1, kUsedSamples}));
  const Var weighted = b.op("matmul", {{"x", mask}, {"y", energies}});  // [3, 2]
  std::vector<float> projection;
  for (int voice : {0, 1}) {
    const std::vector<float> direction = toneVoiceDirection(voice);
    projection.insert(projection.end(), direction.begin(), direction.end());
  }
  b.output("embedding", b.op("matmul", {{"x", weighted}, {"y", b.constant("projection", projection, {2, 256})}}));
  b.write(model);
}

void writeEchoEmbeddingModel(const std::filesystem::path& model, int frames, const std::vector<int32_t>& waveformPositions,
                             const std::vector<int32_t>& maskPositions) {
  ModelBuilder b;
  const Var waveform = b.input("waveform", DataType::Float32, {3, 160000});
  const Var mask = b.input("mask", DataType::Float32, {3, frames});
  const Var flatWave = b.op("reshape", {{"x", waveform}, {"shape", ints({3 * 160000})}});
  const Var flatMask = b.op("reshape", {{"x", mask}, {"shape", ints({3 * static_cast<int64_t>(frames)})}});
  const Var fromWave = b.op("gather", {{"x", flatWave},
                                       {"indices", b.constantInt("wave_at", waveformPositions,
                                                                 {static_cast<int64_t>(waveformPositions.size())})},
                                       {"axis", 0}});
  const Var fromMask = b.op("gather", {{"x", flatMask},
                                       {"indices", b.constantInt("mask_at", maskPositions,
                                                                 {static_cast<int64_t>(maskPositions.size())})},
                                       {"axis", 0}});
  const Var joined = b.op("concat", {{"values", tuple({fromWave, fromMask})}, {"axis", 0}});
  b.output("embedding", b.op("reshape", {{"x", joined}, {"shape", ints({1, -1})}}));
  b.write(model);
}

void addTone(std::vector<float>& audio, int voice, int64_t from, int64_t to, float amplitude) {
  if (static_cast<int64_t>(audio.size()) < to) audio.resize(static_cast<std::size_t>(to), 0.0f);
  const double hz = voice == 0 ? kVoiceAHz : kVoiceBHz;
  for (int64_t n = from; n < to; ++n) {
    audio[static_cast<std::size_t>(n)] += amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * n / 16000.0));
  }
}

void writeCampPlusModels(const std::filesystem::path& folder, bool zeroOutput) {
  std::filesystem::create_directories(folder);
  {
    ModelBuilder b;
    const Var waveform = b.input("waveform", DataType::Float32, {1, 16000}, Flexibility{.ranges = {{1, 1}, {1, -1}}});
    b.output("features", b.op("reduce_mean", {{"x", waveform}, {"axes", ints({1})}, {"keep_dims", true}}));
    b.write(folder / "CamPlusPreprocessor.mlmodelc");
  }
  {
    ModelBuilder b;
    const Var feats = b.input("feats", DataType::Float32, {1, 1});
    const Var one = b.op("add", {{"x", b.op("mul", {{"x", feats}, {"y", 0.0f}})}, {"y", 1.0f}});
    const Var zeros = b.constant("zeros", std::vector<float>(190, 0.0f), {1, 190});
    Var embedding = b.op("concat", {{"values", tuple({feats, one, zeros})}, {"axis", 1}});
    if (zeroOutput) embedding = b.op("mul", {{"x", embedding}, {"y", 0.0f}});
    b.output("embedding", embedding);
    b.write(folder / "CamPlusPlus.mlmodelc");
  }
}

}  // namespace sonveil::testing
