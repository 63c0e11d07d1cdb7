#include "sonveil/tts/luxtts/testing/luxtts_test_models.h"

#include <fstream>
#include <stdexcept>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;
using coreml::testing::ints;

constexpr int64_t kTokens = 256;
constexpr int64_t kFrames = 1024;
constexpr int64_t kDim = 100;
constexpr int64_t kHop = 512;

Var scalar(ModelBuilder& b, const std::string& name, float value) { return b.constant(name, {value}, {}); }

// A scalar 0 computed from an input, so the runtime cannot fold the outputs into constants.
Var zeroFrom(ModelBuilder& b, const Var& input, const std::string& name) {
  auto sum = b.op("reduce_sum", {{"x", input}, {"keep_dims", false}});
  return b.op("mul", {{"x", sum}, {"y", scalar(b, name, 0.0f)}});
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::string luxTtsTokensTxt() {
  std::string text = "_\t0\n \t1\n";
  const char* marks[] = {",", ".", ";", ":", "!", "?", "-"};
  for (int i = 0; i < 7; ++i) text += std::string(marks[i]) + "\t" + std::to_string(2 + i) + "\n";
  for (char c = 'a'; c <= 'z'; ++c) text += std::string(1, c) + "\t" + std::to_string(kLuxLetterA + (c - 'a')) + "\n";
  return text;
}

void writeLuxTtsTextEncoder(const std::filesystem::path& bundle) {
  ModelBuilder b;
  b.input("tokens", DataType::Int32, {1, kTokens});
  auto mask = b.input("padding_mask", DataType::Float32, {1, kTokens});
  std::vector<float> table(static_cast<size_t>(kTokens * kDim));
  for (int64_t r = 0; r < kTokens; ++r) {
    for (int64_t c = 0; c < kDim; ++c) table[static_cast<size_t>(r * kDim + c)] = 0.001f * r - 0.01f * c;
  }
  auto embeds = b.constant("embeddings", table, {1, kTokens, kDim});
  b.output("token_embeds", b.op("add", {{"x", embeds}, {"y", zeroFrom(b, mask, "zero")}}));
  b.write(bundle);
}

void writeLuxTtsDecoder(const std::filesystem::path& bundle, float velocity, float speechWeight) {
  ModelBuilder b;
  b.input("t", DataType::Float32, {1});
  auto x = b.input("x", DataType::Float32, {1, kFrames, kDim});
  b.input("text_condition", DataType::Float32, {1, kFrames, kDim});
  auto speech = b.input("speech_condition", DataType::Float32, {1, kFrames, kDim});
  b.input("guidance_scale", DataType::Float32, {1});
  b.input("padding_mask", DataType::Float32, {1, kFrames});
  auto mean = b.op("reduce_mean", {{"x", speech}, {"keep_dims", false}});
  auto shift = b.op("add", {{"x", b.op("mul", {{"x", mean}, {"y", scalar(b, "weight", speechWeight)}})},
                            {"y", scalar(b, "velocity", velocity)}});
  auto zeros = b.op("mul", {{"x", x}, {"y", scalar(b, "zero", 0.0f)}});
  b.output("v", b.op("add", {{"x", zeros}, {"y", shift}}));
  b.write(bundle);
}

void writeLuxTtsVocoder(const std::filesystem::path& bundle, int64_t bucket, float scale,
                        const std::vector<LuxTtsGap>& gaps) {
  ModelBuilder b;
  auto mel = b.input("mel", DataType::Float32, {1, kDim, bucket});
  auto scaled = b.op("mul", {{"x", mel}, {"y", scalar(b, "scale", scale)}});
  auto frames = b.op("transpose", {{"x", scaled}, {"perm", ints({0, 2, 1})}});
  auto wide = b.op("tile", {{"x", frames}, {"reps", ints({1, 1, 6})}});
  auto audio = b.op("slice_by_size", {{"x", wide}, {"begin", ints({0, 0, 0})}, {"size", ints({1, bucket, kHop})}});
  int n = 0;
  for (const LuxTtsGap& gap : gaps) {
    const std::string id = std::to_string(n++);
    auto first = b.op("slice_by_size", {{"x", mel}, {"begin", ints({0, gap.band, 0})}, {"size", ints({1, 1, 1})}});
    auto on = b.op("cast", {{"x", b.op("greater", {{"x", first}, {"y", scalar(b, "threshold" + id, 0.0f)}})},
                            {"dtype", "fp32"}},
                   OutSpec{.dtype = "fp32"});
    std::vector<float> silenced(static_cast<size_t>(bucket), 0.0f);
    for (int64_t j = gap.firstFrame; j < gap.endFrame && j < bucket; ++j) silenced[static_cast<size_t>(j)] = 1.0f;
    auto cut = b.op("mul", {{"x", on}, {"y", b.constant("gap" + id, silenced, {1, bucket, 1})}});
    auto keep = b.op("sub", {{"x", scalar(b, "one" + id, 1.0f)}, {"y", cut}});
    audio = b.op("mul", {{"x", audio}, {"y", keep}});
  }
  b.output("audio", b.op("reshape", {{"x", audio}, {"shape", ints({1, bucket * kHop})}}));
  b.write(bundle);
}

void writeLuxTtsRepo(const std::filesystem::path& repoDir, const std::string& variant,
                     const LuxTtsTestModelOptions& options) {
  writeLuxTtsTextEncoder(repoDir / variant / "TextEncoder.mlmodelc");
  writeLuxTtsDecoder(repoDir / variant / "FmDecoder.mlmodelc", options.velocity, options.speechWeight);
  writeLuxTtsVocoder(repoDir / "vocoder/Vocoder282.mlmodelc", 282, options.vocoderScale, options.gaps);
  writeLuxTtsVocoder(repoDir / "vocoder/Vocoder555.mlmodelc", 555, options.vocoderScale, options.gaps);
  writeText(repoDir / "tokens.txt", luxTtsTokensTxt());
  writeText(repoDir / "config.json", "{\"feat_dim\": 100}\n");
}

}  // namespace sonveil::testing
