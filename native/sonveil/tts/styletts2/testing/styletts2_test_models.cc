#include "sonveil/tts/styletts2/testing/styletts2_test_models.h"

#include <string>
#include <vector>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;
using coreml::testing::ints;
using coreml::testing::tuple;

constexpr int64_t kMaxLength = 100000;

// [1, n] with n free.
Flexibility row() { return {.ranges = {{1, 1}, {1, kMaxLength}}}; }
// [1, c, n] with n free.
Flexibility channelsByLength() { return {.ranges = {{1, 1}, {1, 1024}, {1, kMaxLength}}}; }

Var toFloat(ModelBuilder& b, const Var& x) { return b.op("cast", {{"x", x}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"}); }

void writeTextEncoder(const std::filesystem::path& bundle) {
  ModelBuilder b;
  auto tokens = b.input("tokens", DataType::Int32, {1, 4}, row());
  b.input("input_lengths", DataType::Int32, {1});
  b.input("text_mask", DataType::Float32, {1, 4}, row());
  auto e = b.op("expand_dims", {{"x", toFloat(b, tokens)}, {"axes", ints({1})}});
  b.output("t_en", b.op("concat", {{"values", tuple({e, e})}, {"axis", 1}}));
  b.write(bundle);
}

void writeBert(const std::filesystem::path& bundle, int64_t length, bool threeOutputs) {
  ModelBuilder b;
  auto tokens = b.input("tokens", DataType::Int32, {1, length});
  auto mask = b.input("attention_mask", DataType::Int32, {1, length});
  auto x = toFloat(b, tokens);
  auto m = toFloat(b, mask);
  auto xLast = b.op("expand_dims", {{"x", x}, {"axes", ints({2})}});
  auto mLast = b.op("expand_dims", {{"x", m}, {"axes", ints({2})}});
  b.output("bert_dur", b.op("concat", {{"values", tuple({xLast, mLast, xLast})}, {"axis", 2}}));
  auto xMid = b.op("expand_dims", {{"x", x}, {"axes", ints({1})}});
  b.output("d_en", b.op("concat", {{"values", tuple({xMid, xMid, xMid, xMid})}, {"axis", 1}}));
  if (threeOutputs) b.output("z_extra", b.op("add", {{"x", x}, {"y", m}}));
  b.write(bundle);
}

void writeRefEncoder(const std::filesystem::path& bundle) {
  ModelBuilder b;
  auto mel = b.input("mel", DataType::Float32, {1, 1, 80, 10}, {.ranges = {{1, 1}, {1, 1}, {80, 80}, {1, kMaxLength}}});
  std::vector<float> pattern(256);
  for (int i = 0; i < 256; ++i) pattern[static_cast<size_t>(i)] = -1.0f + 0.01f * static_cast<float>(i);
  auto mean = b.op("reduce_mean", {{"x", mel}, {"axes", ints({1, 2, 3})}, {"keep_dims", false}});
  b.output("ref_s", b.op("add", {{"x", b.constant("pattern", pattern, {1, 256})}, {"y", mean}}));
  b.write(bundle);
}

void writeSampler(const std::filesystem::path& bundle, int64_t length) {
  ModelBuilder b;
  auto noise = b.input("noise_init", DataType::Float32, {1, 1, 256});
  b.input("noises_aux", DataType::Float32, {4, 1, 1, 256});
  b.input("embedding", DataType::Float32, {1, length, 3});
  auto features = b.input("features", DataType::Float32, {1, 256});
  auto flat = b.op("reshape", {{"x", noise}, {"shape", ints({1, 256})}});
  b.output("s_pred", b.op("add", {{"x", features}, {"y", flat}}));
  b.write(bundle);
}

void writeDurationPredictor(const std::filesystem::path& bundle) {
  ModelBuilder b;
  auto dEn = b.input("d_en", DataType::Float32, {1, 4, 4}, channelsByLength());
  b.input("s", DataType::Float32, {1, 128});
  b.input("text_mask", DataType::Float32, {1, 4}, row());
  auto tokenMajor = b.op("transpose", {{"x", dEn}, {"perm", ints({0, 2, 1})}});
  b.output("d", tokenMajor);
  b.output("logits", b.op("mul", {{"x", tokenMajor}, {"y", b.constant("zero", {0.0f}, {})}}));
  b.write(bundle);
}

void writeF0Source(const std::filesystem::path& bundle) {
  ModelBuilder b;
  auto en = b.input("en", DataType::Float32, {1, 4, 4}, channelsByLength());
  b.input("s", DataType::Float32, {1, 128});
  auto sum = b.op("reduce_sum", {{"x", en}, {"axes", ints({1})}, {"keep_dims", false}});
  b.output("a_f0", sum);
  b.output("b_n", b.op("identity", {{"x", sum}}));
  b.output("c_har", b.op("expand_dims", {{"x", sum}, {"axes", ints({1})}}));
  b.write(bundle);
}

void writeDecoderPre(const std::filesystem::path& bundle) {
  ModelBuilder b;
  auto asr = b.input("asr", DataType::Float32, {1, 2, 4}, channelsByLength());
  b.input("f0_pred", DataType::Float32, {1, 4}, row());
  b.input("n_pred", DataType::Float32, {1, 4}, row());
  b.input("ref", DataType::Float32, {1, 128});
  auto sum = b.op("reduce_sum", {{"x", asr}, {"axes", ints({1})}, {"keep_dims", true}});
  b.output("x_pre", b.op("tile", {{"x", sum}, {"reps", ints({1, 512, 2})}}));
  b.write(bundle);
}

void writeDecoderUpsample(const std::filesystem::path& bundle, int samples, bool frameTrace) {
  ModelBuilder b;
  auto xPre = b.input("x_pre", DataType::Float32, {1, 512, 8}, channelsByLength());
  auto ref = b.input("ref", DataType::Float32, {1, 128});
  b.input("har_source", DataType::Float32, {1, 1, 4}, {.ranges = {{1, 1}, {1, 1}, {1, kMaxLength}}});
  const int64_t reps = samples / 128 + 1;
  auto tiled = b.op("tile", {{"x", ref}, {"reps", ints({1, reps})}});
  auto head = b.op("slice_by_size", {{"x", tiled}, {"begin", ints({0, 0})}, {"size", ints({1, samples})}});
  if (!frameTrace) {
    b.output("waveform", head);
  } else {
    auto trace = b.op("slice_by_size", {{"x", xPre}, {"begin", ints({0, 0, 0})}, {"size", ints({1, 1, -1})}});
    auto flat = b.op("reshape", {{"x", trace}, {"shape", ints({1, -1})}});
    b.output("waveform", b.op("concat", {{"values", tuple({head, flat})}, {"axis", 1}}));
  }
  b.write(bundle);
}

}  // namespace

void writeStyleTTS2DefaultModels(const std::filesystem::path& folder, const StyleTTS2ModelOptions& options) {
  writeTextEncoder(folder / "text_encoder_fp16.mlmodelc");
  writeBert(folder / "bert_fp16.mlmodelc", 57, options.bertThreeOutputs);
  writeRefEncoder(folder / "ref_encoder_fp16.mlmodelc");
  writeSampler(folder / "fused_diffusion_sampler_fp16.mlmodelc", 57);
  writeDurationPredictor(folder / "duration_predictor_fp16.mlmodelc");
  writeF0Source(folder / "fused_f0n_har_source.mlmodelc");
  writeDecoderPre(folder / "decoder_pre_fp16.mlmodelc");
  writeDecoderUpsample(folder / "decoder_upsample_fp16.mlmodelc", options.waveformSamples, options.frameTrace);
}

void writeStyleTTS2BucketModels(const std::filesystem::path& folder, int bucket) {
  const std::string t = std::to_string(bucket);
  writeBert(folder / ("bert_fp16_t" + t + ".mlmodelc"), bucket, false);
  writeSampler(folder / ("fused_diffusion_sampler_fp16_t" + t + ".mlmodelc"), bucket);
}

void writeStyleTTS2AllModels(const std::filesystem::path& folder, const StyleTTS2ModelOptions& options) {
  writeStyleTTS2DefaultModels(folder, options);
  for (int bucket : {64, 128, 256}) writeStyleTTS2BucketModels(folder, bucket);
}

}  // namespace sonveil::testing
