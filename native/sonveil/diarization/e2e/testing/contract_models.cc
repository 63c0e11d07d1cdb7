#include "sonveil/diarization/e2e/testing/contract_models.h"

#include <cmath>
#include <random>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::tuple;
using coreml::testing::Var;

// sigmoid of the first 4 values of each row of [1, rows, dims].
Var firstFourSigmoid(ModelBuilder& b, const Var& x, std::int64_t rows) {
  auto head = b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({1, rows, 4})}});
  return b.op("sigmoid", {{"x", head}});
}

}  // namespace

void writeSortformerModel(const std::filesystem::path& folder, const SortformerModelSpec& s) {
  ModelBuilder b;
  const std::int64_t frames = s.chunkMelFrames / 8;
  auto chunk = b.input("chunk", DataType::Float32, {1, s.chunkMelFrames, 128});
  auto chunkLengths = b.input("chunk_lengths", DataType::Int32, {1});
  auto spkcache = b.input("spkcache", DataType::Float32, {1, s.spkcacheLen, s.preEncoderDims});
  b.input("spkcache_lengths", DataType::Int32, {1});
  auto fifo = b.input("fifo", DataType::Float32, {1, s.fifoLen, s.preEncoderDims});
  b.input("fifo_lengths", DataType::Int32, {1});

  auto grouped = b.op("reshape", {{"x", chunk}, {"shape", ints({1, frames, 8 * 128})}});
  auto embs = b.op("slice_by_size", {{"x", grouped}, {"begin", ints({0, 0, 0})}, {"size", ints({1, frames, s.preEncoderDims})}});
  auto preds = b.op("concat", {{"values", tuple({firstFourSigmoid(b, spkcache, s.spkcacheLen),
                                                 firstFourSigmoid(b, fifo, s.fifoLen), firstFourSigmoid(b, embs, frames)})},
                               {"axis", 1},
                               {"interleave", false}});
  auto seven = b.constantInt("seven", {7}, {1});
  auto eight = b.constantInt("eight", {8}, {1});
  Var lengths = b.op("floor_div", {{"x", b.op("add", {{"x", chunkLengths}, {"y", seven}})}, {"y", eight}});
  if (s.emptyLengths) {
    lengths = b.op("slice_by_index", {{"x", lengths}, {"begin", ints({1})}, {"end", ints({1})}});
  }
  if (!s.predsName.empty()) b.output(s.predsName, preds);
  if (!s.lengthsName.empty()) b.output(s.lengthsName, lengths);
  if (!s.embsName.empty()) {
    if (s.embsFloat16) embs = b.op("cast", {{"x", embs}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
    b.output(s.embsName, embs);
  }
  for (const auto& [key, value] : s.metadata) b.metadata(key, value);
  b.write(folder);
}

}  // namespace sonveil::testing

namespace sonveil::testing {

LSEENDMetadata smallLSEENDMetadata() {
  LSEENDMetadata m;
  m.chunkSize = 4;
  m.frameDurationSeconds = 0.02f;
  m.maxSpeakers = 3;
  m.sampleRate = 16000;
  m.maxNspks = 3;
  m.hopLength = 160;
  m.winLength = 400;
  m.nMels = 12;
  m.contextSize = 3;
  m.subsampling = 2;
  m.convDelay = 2;
  m.nUnits = 8;
  m.nHeads = 2;
  m.encNLayers = 1;
  m.decNLayers = 1;
  m.convKernelSize = 3;
  return m;
}

void writeLSEENDModel(const std::filesystem::path& folder, const LSEENDMetadata& m, bool withConfig) {
  ModelBuilder b;
  const std::int64_t hd = m.headDim();
  auto features = b.input("features", DataType::Float32, {1, m.melFrames(), m.nMels});
  const std::vector<std::pair<std::string, Shape>> states{
      {"enc_kv", {m.encNLayers, 1, m.nHeads, hd, hd}},
      {"enc_scale", {m.encNLayers, 1}},
      {"enc_conv_cache", {m.encNLayers, 1, m.convKernelSize, m.nUnits}},
      {"cnn_window", {1, m.nUnits, 2 * m.convDelay}},
      {"dec_kv", {m.decNLayers, m.maxNspks, m.nHeads, hd, hd}},
      {"dec_scale", {m.decNLayers, 1}},
  };
  std::vector<Var> stateInputs;
  for (const auto& [name, shape] : states) stateInputs.push_back(b.input(name, DataType::Float32, shape));
  b.input("valid_mask", DataType::Float32, {m.chunkSize});

  const std::int64_t last = m.contextSize + (m.chunkSize - 1) * m.subsampling;
  auto frames = b.op("slice_by_index", {{"x", features},
                                        {"begin", ints({0, m.contextSize, 0})},
                                        {"end", ints({1, last + 1, m.nMels})},
                                        {"stride", ints({1, m.subsampling, 1})}});
  auto bands = b.op("reshape", {{"x", frames}, {"shape", ints({1, m.chunkSize, m.maxSpeakers, m.nMels / m.maxSpeakers})}});
  auto peak = b.op("reduce_max", {{"x", bands}, {"axes", ints({3})}, {"keep_dims", false}});
  auto overall = b.op("reduce_mean", {{"x", b.op("relu", {{"x", frames}})}, {"axes", ints({2})}, {"keep_dims", true}});
  auto level = b.op("sub", {{"x", peak}, {"y", overall}});
  auto scaled = b.op("sub", {{"x", b.op("mul", {{"x", level}, {"y", 4.0f}})}, {"y", 3.0f}});
  b.output("probs", b.op("sigmoid", {{"x", scaled}}));
  for (size_t i = 0; i < states.size(); ++i) {
    b.output(states[i].first + "_new", b.op("add", {{"x", stateInputs[i]}, {"y", 1.0f}}));
  }
  if (withConfig) b.metadata("config", m.encode());
  b.write(folder);
}

std::vector<float> lseendSpeakerBursts(const LSEENDMetadata& m, int speaker, double seconds, double onSeconds,
                                       double periodSeconds, unsigned seed) {
  const int perSpeaker = static_cast<int>(m.nMels / m.maxSpeakers);
  const double melMax = AudioMelSpectrogram::hzToMel(static_cast<float>(m.sampleRate) / 2.0f);
  // Filter m's centre is point m + 1 of nMels + 2 points evenly spaced in mel.
  const double centreBand = speaker * perSpeaker + (perSpeaker - 1) / 2.0;
  const double hz = AudioMelSpectrogram::melToHz(static_cast<float>((centreBand + 1.0) * melMax / (m.nMels + 1)));
  const auto count = static_cast<std::size_t>(seconds * static_cast<double>(m.sampleRate));
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
  std::vector<float> out(count);
  constexpr double ramp = 0.03;  // soft edges: a hard switch would click in every band
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(m.sampleRate);
    // Centred bursts: every period starts and ends in silence.
    const double phase = std::fmod(t, periodSeconds) - (periodSeconds - onSeconds) / 2.0;
    double gain = 0.0;
    if (phase >= 0.0 && phase < onSeconds) {
      const double edge = std::min(phase, onSeconds - phase);
      gain = edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * edge / ramp);
    }
    out[i] = noise(random) + static_cast<float>(0.3 * gain * std::sin(2.0 * M_PI * hz * t));
  }
  return out;
}

}  // namespace sonveil::testing
