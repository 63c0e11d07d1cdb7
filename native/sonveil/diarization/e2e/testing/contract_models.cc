#include "sonveil/diarization/e2e/testing/contract_models.h"

#include <algorithm>
#include <cmath>
#include <fstream>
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

// sigmoid(value - bias) of the values at `bands` of each row of [1, rows, dims].
Var bandSigmoid(ModelBuilder& b, const Var& x, std::int64_t rows, const std::vector<std::int64_t>& bands, float bias) {
  if (bands == std::vector<std::int64_t>{0, 1, 2, 3} && bias == 0.0f) {
    auto head = b.op("slice_by_size", {{"x", x}, {"begin", ints({0, 0, 0})}, {"size", ints({1, rows, 4})}});
    return b.op("sigmoid", {{"x", head}});
  }
  std::vector<int32_t> indices(bands.begin(), bands.end());
  auto picked = b.op("gather", {{"x", x}, {"indices", b.constantInt(x.name + "_bands", indices, {4})}, {"axis", 2}});
  return b.op("sigmoid", {{"x", b.op("sub", {{"x", picked}, {"y", bias}})}});
}

// Rows of `source` ([1, cacheRows + fifoRows + chunkRows + 1, width], the last one a zero row)
// packed as the valid lengths say: the valid cache rows, the valid FIFO rows, the chunk rows,
// then zero rows; [1, cacheRows + fifoRows + chunkRows, width].
Var packByLengths(ModelBuilder& b, const Var& source, std::int64_t cacheRows, const Var& cacheLength,
                  std::int64_t fifoRows, const Var& fifoLength, std::int64_t chunkRows) {
  const std::int64_t packed = cacheRows + fifoRows + chunkRows;
  auto r = b.op("range_1d", {{"start", 0}, {"end", static_cast<int>(packed)}, {"step", 1}}, OutSpec{.dtype = "int32"});
  auto heldCache = cacheLength;
  auto heldFifo = b.op("add", {{"x", cacheLength}, {"y", fifoLength}});
  auto heldAll = b.op("add", {{"x", heldFifo}, {"y", b.constantInt("window_rows", {static_cast<int32_t>(chunkRows)}, {1})}});
  auto fifoIndex = b.op("add", {{"x", b.op("sub", {{"x", r}, {"y", heldCache}})},
                                {"y", b.constantInt("cache_rows", {static_cast<int32_t>(cacheRows)}, {1})}});
  auto chunkIndex = b.op("add", {{"x", b.op("sub", {{"x", r}, {"y", heldFifo}})},
                                 {"y", b.constantInt("before_chunk", {static_cast<int32_t>(cacheRows + fifoRows)}, {1})}});
  auto padIndex = b.op("add", {{"x", b.op("mul", {{"x", r}, {"y", 0}})},
                               {"y", b.constantInt("pad_row", {static_cast<int32_t>(packed)}, {1})}});
  auto index = b.op("select", {{"cond", b.op("less", {{"x", r}, {"y", heldCache}})},
                               {"a", r},
                               {"b", b.op("select", {{"cond", b.op("less", {{"x", r}, {"y", heldFifo}})},
                                                     {"a", fifoIndex},
                                                     {"b", b.op("select", {{"cond", b.op("less", {{"x", r}, {"y", heldAll}})},
                                                                           {"a", chunkIndex},
                                                                           {"b", padIndex}})}})}});
  return b.op("gather", {{"x", source}, {"indices", index}, {"axis", 1}});
}

}  // namespace

void writeSortformerModel(const std::filesystem::path& folder, const SortformerModelSpec& s) {
  ModelBuilder b;
  const std::int64_t frames = s.chunkMelFrames / 8;
  auto chunk = b.input("chunk", DataType::Float32, {1, s.chunkMelFrames, 128});
  auto chunkLengths = b.input("chunk_lengths", DataType::Int32, {1});
  auto spkcache = b.input("spkcache", DataType::Float32, {1, s.spkcacheLen, s.preEncoderDims});
  auto spkcacheLength = b.input("spkcache_lengths", DataType::Int32, {1});
  auto fifo = b.input("fifo", DataType::Float32, {1, s.fifoLen, s.preEncoderDims});
  auto fifoLength = b.input("fifo_lengths", DataType::Int32, {1});

  auto grouped = b.op("reshape", {{"x", chunk}, {"shape", ints({1, frames, 8 * 128})}});
  auto embs = b.op("slice_by_size", {{"x", grouped}, {"begin", ints({0, 0, 0})}, {"size", ints({1, frames, s.preEncoderDims})}});
  std::vector<Var> rows{bandSigmoid(b, spkcache, s.spkcacheLen, s.speakerBands, s.bias),
                        bandSigmoid(b, fifo, s.fifoLen, s.speakerBands, s.bias),
                        bandSigmoid(b, embs, frames, s.speakerBands, s.bias)};
  if (s.packRows) rows.push_back(b.constant("zero_row", std::vector<float>(4, 0.0f), {1, 1, 4}));
  Var preds = b.op("concat", {{"values", tuple(rows)}, {"axis", 1}, {"interleave", false}});
  if (s.packRows) preds = packByLengths(b, preds, s.spkcacheLen, spkcacheLength, s.fifoLen, fifoLength, frames);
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

SortformerModelSpec sortformerToneSpec() {
  SortformerModelSpec spec;
  spec.speakerBands = {8, 24, 40, 56};
  spec.bias = -6.0f;
  spec.packRows = true;
  return spec;
}

void writeOfflineSortformerModel(const std::filesystem::path& folder, const OfflineSortformerModelSpec& s) {
  constexpr std::int64_t frames = 384;
  constexpr std::int64_t melFrames = frames * 8;
  ModelBuilder b;
  auto mel = b.input("mel", DataType::Float32, {1, 128, melFrames});
  auto melLength = b.input("mel_length", DataType::Int32, {1});

  // [1, 384, 4] of sigmoid(band - bias) at every 8th mel frame, for one numbering of the bands.
  auto speakers = [&](const std::string& name, const std::vector<std::int64_t>& bands) {
    std::vector<int32_t> indices(bands.begin(), bands.end());
    auto picked = b.op("gather", {{"x", mel}, {"indices", b.constantInt(name, indices, {4})}, {"axis", 1}});
    auto sampled = b.op("slice_by_index", {{"x", picked},
                                           {"begin", ints({0, 0, 0})},
                                           {"end", ints({1, 4, melFrames})},
                                           {"stride", ints({1, 1, 8})}});
    auto rows = b.op("transpose", {{"x", sampled}, {"perm", ints({0, 2, 1})}});
    return b.op("sigmoid", {{"x", b.op("sub", {{"x", rows}, {"y", s.bias}})}});
  };
  auto full = speakers("full_bands", s.speakerBands);
  Var out = full;
  if (s.renumberPartialWindows || s.partialScale != 1.0f) {
    std::vector<std::int64_t> bands = s.speakerBands;
    if (s.renumberPartialWindows) std::rotate(bands.begin(), bands.begin() + 1, bands.end());
    auto partial = b.op("mul", {{"x", speakers("partial_bands", bands)}, {"y", s.partialScale}});
    auto isFull = b.op("greater_equal", {{"x", melLength}, {"y", b.constantInt("window", {int32_t{melFrames}}, {1})}});
    out = b.op("select", {{"cond", b.op("reshape", {{"x", isFull}, {"shape", ints({1, 1, 1})}})}, {"a", full}, {"b", partial}});
  }
  if (s.maskByLength) {
    auto starts = b.op("range_1d", {{"start", 0}, {"end", static_cast<int>(melFrames)}, {"step", 8}},
                       OutSpec{.dtype = "int32"});
    auto valid = b.op("cast", {{"x", b.op("less", {{"x", starts}, {"y", melLength}})}, {"dtype", "fp32"}},
                      OutSpec{.dtype = "fp32"});
    out = b.op("mul", {{"x", out}, {"y", b.op("reshape", {{"x", valid}, {"shape", ints({1, frames, 1})}})}});
  }
  if (s.outputFrames != frames) {
    out = b.op("slice_by_size", {{"x", out}, {"begin", ints({0, 0, 0})}, {"size", ints({1, s.outputFrames, 4})}});
  }
  b.output(s.predsName, out);
  if (folder.extension() == ".mlpackage") {
    b.writePackage(folder);
  } else {
    b.write(folder);
  }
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

namespace sonveil::testing {
namespace {

// Speaker predictions of embedding rows [1, rows, 512].
Var nemotronRowPreds(ModelBuilder& b, const Var& rows, std::int64_t count) {
  auto first = b.op("slice_by_size", {{"x", rows}, {"begin", ints({0, 0, 0})}, {"size", ints({1, count, 128})}});
  auto bands = b.op("reshape", {{"x", first}, {"shape", ints({1, count, 8, 16})}});
  auto level = b.op("reduce_mean", {{"x", bands}, {"axes", ints({3})}, {"keep_dims", false}});
  auto overall = b.op("reduce_mean", {{"x", first}, {"axes", ints({2})}, {"keep_dims", true}});
  auto lifted = b.op("sub", {{"x", b.op("sub", {{"x", level}, {"y", overall}})}, {"y", 1.0f}});
  return b.op("sigmoid", {{"x", lifted}});
}

void writeNemotronOutputs(ModelBuilder& b, const Var& preds, std::int64_t packed, std::int64_t extra) {
  b.output("speaker_preds", preds);
  auto column = b.op("reshape", {{"x", preds}, {"shape", ints({1, packed, 1, 8})}});
  auto repeated = b.op("tile", {{"x", column}, {"reps", ints({1, 1, 8, 1})}});
  Var hires = b.op("reshape", {{"x", repeated}, {"shape", ints({1, packed * 8, 8})}});
  if (extra > 0) {
    auto pad = b.constant("hires_pad", std::vector<float>(static_cast<std::size_t>(extra * 8), 0.0f), {1, extra, 8});
    hires = b.op("concat", {{"values", tuple({hires, pad})}, {"axis", 1}, {"interleave", false}});
  }
  b.output("speaker_preds_10ms", hires);
}

}  // namespace

void writeNemotron3Model(const std::filesystem::path& folder, const Nemotron3Config& c, std::int64_t extra) {
  ModelBuilder b;
  const std::int64_t packed = c.packedFrames();
  const std::int64_t e = c.chunkEncFrames();
  if (c.splitGraph) {
    auto rows = b.input("packed", DataType::Float32, {1, packed, 512});
    b.input("attn_bias", DataType::Float32, {1, 1, 1, packed});
    auto mask = b.input("output_mask", DataType::Float32, {1, packed, 1});
    writeNemotronOutputs(b, b.op("mul", {{"x", nemotronRowPreds(b, rows, packed)}, {"y", mask}}), packed, extra);
    b.write(folder);
    return;
  }
  auto chunk = b.input("chunk", DataType::Float32, {1, c.chunkMelFrames(), 128});
  b.input("chunk_lengths", DataType::Int32, {1});
  auto cache = b.input("spkcache", DataType::Float32, {1, c.spkcacheLen, 512});
  auto cacheLength = b.input("spkcache_lengths", DataType::Int32, {1});
  auto fifo = b.input("fifo", DataType::Float32, {1, c.fifoLen, 512});
  auto fifoLength = b.input("fifo_lengths", DataType::Int32, {1});

  auto grouped = b.op("reshape", {{"x", chunk}, {"shape", ints({1, e, 1024})}});
  auto embs = b.op("slice_by_size", {{"x", grouped}, {"begin", ints({0, 0, 0})}, {"size", ints({1, e, 512})}});
  b.output("chunk_pre_encode_embs", embs);

  auto zero = b.constant("zero_row", std::vector<float>(8, 0.0f), {1, 1, 8});
  auto source = b.op("concat", {{"values", tuple({nemotronRowPreds(b, cache, c.spkcacheLen),
                                                  nemotronRowPreds(b, fifo, c.fifoLen), nemotronRowPreds(b, embs, e),
                                                  zero})},
                                {"axis", 1},
                                {"interleave", false}});
  auto preds = packByLengths(b, source, c.spkcacheLen, cacheLength, c.fifoLen, fifoLength, e);
  writeNemotronOutputs(b, preds, packed, extra);
  b.write(folder);
}

void writeNemotron3Assets(const std::filesystem::path& folder, bool projection, std::size_t silenceBytes) {
  std::filesystem::create_directories(folder);
  std::vector<float> silence((silenceBytes + 3) / 4, -1.0f);
  std::ofstream(folder / "learnable_sil_emb.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(silence.data()), static_cast<std::streamsize>(silenceBytes));
  if (!projection) return;
  std::vector<float> matrix(1024 * 512, 0.0f);
  for (std::size_t i = 0; i < 512; ++i) matrix[i * 512 + i] = 1.0f;
  std::ofstream(folder / "pre_encode_proj_t.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(matrix.data()), static_cast<std::streamsize>(matrix.size() * 4));
}

std::vector<float> nemotron3Tone(int speaker, double seconds, unsigned seed) {
  // Bins 16s .. 16s + 15 of 128 Slaney bands up to 8 kHz; aim at the middle of the range.
  const float melMax = AudioMelSpectrogram::hzToMel(8000.0f);
  const double hz = AudioMelSpectrogram::melToHz(static_cast<float>((16.0 * speaker + 8.5) * melMax / 129.0));
  const auto count = static_cast<std::size_t>(seconds * 16000.0);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1e-3f, 1e-3f);
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = noise(random) + static_cast<float>(0.3 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 16000.0));
  }
  return out;
}

}  // namespace sonveil::testing
