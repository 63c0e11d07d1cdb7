#include "sonveil/asr/ctc/testing/ctc_test_models.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/model_loader.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;

namespace {

constexpr int64_t kPadding = kCtcFrames * kCtcSamplesPerFrame - kCtcWindowSamples;

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeMel(const std::filesystem::path& bundle, const SyntheticCtcOptions& o) {
  ModelBuilder b;
  const coreml::testing::Shape audioShape =
      o.audioRank2 ? coreml::testing::Shape{1, kCtcWindowSamples} : coreml::testing::Shape{kCtcWindowSamples};
  Var audio = b.input("audio", o.audioHalf ? DataType::Float16 : DataType::Float32, audioShape);
  Var length = b.input("audio_length", DataType::Int32, {1});
  if (o.audioHalf) audio = b.op("cast", {{"x", audio}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
  Var padded = b.op("pad", {{"x", audio}, {"pad", ints({0, kPadding})}, {"mode", "constant"}, {"constant_val", 0.0f}});
  const coreml::testing::Shape melShape =
      o.melRank4 ? coreml::testing::Shape{1, kCtcFrames, 1, kCtcSamplesPerFrame}
                 : coreml::testing::Shape{1, kCtcFrames, kCtcSamplesPerFrame};
  b.output(o.melOutputName, b.op("reshape", {{"x", padded}, {"shape", ints(melShape)}}));
  using MelLength = SyntheticCtcOptions::MelLength;
  switch (o.melLength) {
    case MelLength::one: b.output("mel_length", b.constantInt("one", {1}, {1})); break;
    case MelLength::zero: b.output("mel_length", b.constantInt("zero", {0}, {1})); break;
    case MelLength::audioLength: b.output("mel_length", b.op("identity", {{"x", length}})); break;
    case MelLength::absent: break;
  }
  b.write(bundle);
}

void writeEncoder(const std::filesystem::path& bundle, const SyntheticCtcOptions& o) {
  const int64_t V = o.vocabularySize;
  ModelBuilder b;
  const coreml::testing::Shape melShape =
      o.melRank4 ? coreml::testing::Shape{1, kCtcFrames, 1, kCtcSamplesPerFrame}
                 : coreml::testing::Shape{1, kCtcFrames, kCtcSamplesPerFrame};
  Var mel = b.input("melspectrogram_features", DataType::Float32, melShape);
  Var melLength = b.input("mel_length", DataType::Int32, {1});
  Var one = b.input("input_1", DataType::Float16, {1, 1, 1, 1});
  if (o.melRank4) mel = b.op("reshape", {{"x", mel}, {"shape", ints({1, kCtcFrames, kCtcSamplesPerFrame})}});
  Var frames = b.op("slice_by_size", {{"x", mel}, {"begin", ints({0, 0, 0})}, {"size", ints({1, kCtcFrames, V})}});
  Var scale = b.op("mul", {{"x", b.op("cast", {{"x", melLength}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"})},
                           {"y", b.op("cast", {{"x", b.op("reshape", {{"x", one}, {"shape", ints({1})}})},
                                               {"dtype", "fp32"}},
                                      OutSpec{.dtype = "fp32"})}});
  Var logits = b.op("mul", {{"x", frames}, {"y", scale}});
  auto laidOut = [&](const Var& x) {
    if (o.headRank == 4) {
      Var swapped = b.op("transpose", {{"x", x}, {"perm", ints({0, 2, 1})}});
      return b.op("expand_dims", {{"x", swapped}, {"axes", ints({2})}});
    }
    if (o.headRank == 2) return b.op("reshape", {{"x", x}, {"shape", ints({kCtcFrames, V})}});
    return x;
  };
  using Head = SyntheticCtcOptions::Head;
  switch (o.head) {
    case Head::raw: b.output("ctc_head_raw_output", laidOut(logits)); break;
    case Head::normalized:
      b.output("ctc_head_output", laidOut(b.op("log_softmax", {{"x", logits}, {"axis", -1}})));
      break;
    case Head::rawAndUniform: {
      b.output("ctc_head_raw_output", laidOut(logits));
      Var zeros = b.op("mul", {{"x", logits}, {"y", 0.0f}});
      b.output("ctc_head_output", laidOut(b.op("log_softmax", {{"x", zeros}, {"axis", -1}})));
      break;
    }
    case Head::none: b.output("logits", logits); break;
  }
  b.write(bundle);
}

}  // namespace

void writeSyntheticCtcModels(const std::filesystem::path& folder, const SyntheticCtcOptions& options) {
  if (options.vocabularySize < 1 || options.vocabularySize > kCtcSamplesPerFrame) {
    throw std::invalid_argument("vocabulary size must be 1 to 1280");
  }
  std::filesystem::create_directories(folder);
  writeMel(folder / "MelSpectrogram.mlmodelc", options);
  writeEncoder(folder / "AudioEncoder.mlmodelc", options);
}

CtcModels loadSyntheticCtcModels(const std::filesystem::path& folder, CtcVocabulary vocabulary,
                                 CtcModelVariant variant) {
  CtcModels set;
  set.configuration = CtcModels::defaultConfiguration();
  set.melSpectrogram = ModelLoader::open(folder / "MelSpectrogram.mlmodelc", set.configuration);
  set.encoder = ModelLoader::open(folder / "AudioEncoder.mlmodelc", set.configuration);
  set.vocabulary = std::move(vocabulary);
  set.variant = variant;
  return set;
}

std::vector<float> samplesForLogits(const std::vector<std::vector<float>>& frameLogits, int64_t total) {
  const int64_t needed = static_cast<int64_t>(frameLogits.size()) * kCtcSamplesPerFrame;
  std::vector<float> samples(static_cast<size_t>(std::max(total, needed)), 0.0f);
  for (size_t t = 0; t < frameLogits.size(); ++t) {
    for (size_t v = 0; v < frameLogits[t].size() && v < static_cast<size_t>(kCtcSamplesPerFrame); ++v) {
      samples[t * kCtcSamplesPerFrame + v] = frameLogits[t][v];
    }
  }
  if (total > 0) samples.resize(static_cast<size_t>(total));
  return samples;
}

void writeCtcVocabularyFile(const std::filesystem::path& folder, const CtcVocabulary& vocabulary) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [id, piece] : vocabulary) document[std::to_string(id)] = piece;
  writeText(folder / "vocab.json", document.dump());
}

void writeTokenizerFile(const std::filesystem::path& folder, const TokenizerFixture& fixture) {
  nlohmann::json vocab = nlohmann::json::object();
  for (const auto& [piece, id] : fixture.vocab) vocab[piece] = id;
  nlohmann::json added = nlohmann::json::array();
  for (const auto& [content, id] : fixture.addedTokens) added.push_back({{"content", content}, {"id", id}});
  nlohmann::json document = {{"version", "1.0"},
                             {"added_tokens", added},
                             {"model", {{"type", fixture.type}, {"vocab", vocab}, {"merges", fixture.merges}}}};
  writeText(folder / "tokenizer.json", document.dump());
}

TokenizerFixture letterTokenizer(std::vector<std::string> merges) {
  TokenizerFixture fixture;
  fixture.vocab.emplace_back("<unk>", 0);
  fixture.vocab.emplace_back("\xE2\x96\x81", 1);
  for (char c = 'a'; c <= 'z'; ++c) fixture.vocab.emplace_back(std::string(1, c), 2 + (c - 'a'));
  for (char c = 'a'; c <= 'z'; ++c) fixture.vocab.emplace_back("\xE2\x96\x81" + std::string(1, c), 28 + (c - 'a'));
  for (const auto& merge : merges) {
    const auto space = merge.find(' ');
    const std::string piece = merge.substr(0, space) + merge.substr(space + 1);
    bool known = false;
    for (const auto& [p, id] : fixture.vocab) known = known || p == piece;
    if (!known) fixture.vocab.emplace_back(piece, static_cast<int64_t>(fixture.vocab.size()));
  }
  fixture.merges = std::move(merges);
  return fixture;
}

CtcVocabulary vocabularyOf(const TokenizerFixture& fixture) {
  CtcVocabulary vocabulary;
  for (const auto& [piece, id] : fixture.vocab) vocabulary[id] = piece;
  return vocabulary;
}

}  // namespace sonveil::testing
