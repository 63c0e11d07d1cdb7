#include "sonveil/asr/multilingual/testing/multilingual_test_models.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/nemotron/nemotron_mel_extractor.h"

namespace sonveil::testing {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::tuple;
using coreml::testing::Var;

namespace {

constexpr int64_t kProjection = 640;

struct StateInputs {
  Var token;
  Var hIn;
  Var cIn;
};

StateInputs decoderInputs(ModelBuilder& b, const NemotronMultilingualStreamingConfig& config) {
  const Var token = b.input("token", DataType::Int32, {1, 1});
  b.input("token_length", DataType::Int32, {1});
  // The embedding has kPredictionVocabulary rows; larger ids (a real-size blank) wrap.
  const Var wrapped = b.op("mod", {{"x", token}, {"y", b.constantInt("embedding_rows", {kPredictionVocabulary}, {1})}});
  const Var hIn = b.input("h_in", DataType::Float32, {config.decoderLayers, 1, config.decoderHidden});
  const Var cIn = b.input("c_in", DataType::Float32, {config.decoderLayers, 1, config.decoderHidden});
  return {wrapped, hIn, cIn};
}

// One-hot logits [1, 1, blankIdx + 1] of a token id held as float [.., 1].
Var oneHot(ModelBuilder& b, const NemotronMultilingualStreamingConfig& config, const Var& choice) {
  std::vector<float> ids(static_cast<std::size_t>(config.blankIdx + 1));
  std::iota(ids.begin(), ids.end(), 0.0f);
  const Var vocabulary = b.constant("ids", ids, {1, 1, config.blankIdx + 1});
  return toFloat(b, b.op("equal", {{"x", vocabulary}, {"y", b.op("reshape", {{"x", choice}, {"shape", ints({1, 1, 1})}})}}));
}

// The two ids of a projected frame [1, 1, 640] as an encoder step [1, 2, 1].
Var projectedIds(ModelBuilder& b, const Var& proj) {
  return b.op("transpose", {{"x", sliceOf(b, proj, {0, 0, 0}, {1, 1, 2})}, {"perm", ints({0, 2, 1})}});
}

// The scripted choice with fresh-state marks: a `first` of freshOnly(t) is t while the
// prediction network's state is all zeros (magnitude 0), else blank. first/second/lastToken
// broadcast ([1, 1, 1] or [1, K, 1]).
Var plannedChoice(ModelBuilder& b, const NemotronMultilingualStreamingConfig& config, const Var& first, const Var& second,
                  const Var& lastToken, const Var& magnitude) {
  const Var marked = b.op("less", {{"x", first}, {"y", b.constant("fresh_mark_bound", {-9.5f}, {1})}});
  const Var freshToken = b.op("sub", {{"x", b.constant("fresh_base", {-10.0f}, {1})}, {"y", first}});
  const Var fresh = b.op("equal", {{"x", magnitude}, {"y", b.constant("zero_magnitude", {0.0f}, {1})}});
  const Var blank = b.constant("blank_id", {static_cast<float>(config.blankIdx)}, {1});
  const Var resolved = b.op("select", {{"cond", marked}, {"a", b.op("select", {{"cond", fresh}, {"a", freshToken}, {"b", blank}})}, {"b", first}});
  const Var repeat = b.op("equal", {{"x", lastToken}, {"y", resolved}});
  return b.op("select", {{"cond", repeat}, {"a", second}, {"b", resolved}});
}

Var stepChoice(ModelBuilder& b, const NemotronMultilingualStreamingConfig& config, const Var& step, const Var& lastToken,
               const Var& magnitude) {
  return plannedChoice(b, config, sliceOf(b, step, {0, 0, 0}, {1, 1, 1}), sliceOf(b, step, {0, 1, 0}, {1, 2, 1}),
                       lastToken, magnitude);
}

// The mean log-mel of the chunk's own columns, the thresholds between the plan's levels.
struct LevelScale {
  int64_t columns = 0;
  std::vector<float> thresholds;
};

LevelScale levelScale(const NemotronMultilingualStreamingConfig& config, const MultilingualPlan& plan) {
  const NemotronMelExtractor extractor = NemotronMelExtractor::standard(static_cast<int>(config.melFeatures));
  LevelScale scale;
  std::vector<float> stats;
  for (std::size_t level = 0; level < plan.amplitudes.size(); ++level) {
    const auto mel = extractor.melSpectrogram(levelChunk(config, plan, static_cast<int>(level)));
    const int64_t frames = mel->shape()[2];
    scale.columns = std::min(config.totalMelFrames - config.preEncodeCache, frames);
    double sum = 0;
    for (int64_t m = 0; m < config.melFeatures; ++m) {
      for (int64_t j = 0; j < scale.columns; ++j) sum += mel->value({0, m, j});
    }
    stats.push_back(static_cast<float>(sum / static_cast<double>(config.melFeatures * scale.columns)));
  }
  for (std::size_t i = 1; i < stats.size(); ++i) {
    if (!(stats[i] > stats[i - 1] + 0.5f)) throw std::invalid_argument("plan levels are not far enough apart");
    scale.thresholds.push_back((stats[i] + stats[i - 1]) / 2);
  }
  return scale;
}

// [1, 2, T] float ids of the plan row chosen by the level, markers resolved.
Var plannedIds(ModelBuilder& b, const NemotronMultilingualStreamingConfig& config, const MultilingualPlan& plan,
               const Var& mel, const Var& counter, const Var& prompt) {
  const int64_t frames = framesPerChunk(config);
  const LevelScale scale = levelScale(config, plan);
  Var level = b.constant("level_zero", {0.0f}, {1});
  if (!scale.thresholds.empty()) {
    const Var own = sliceOf(b, mel, {0, 0, config.preEncodeCache},
                            {1, config.melFeatures, config.preEncodeCache + scale.columns});
    const Var mean = b.op("reshape", {{"x", b.op("reduce_mean", {{"x", own}, {"axes", ints({0, 1, 2})}, {"keep_dims", true}})},
                                      {"shape", ints({1})}});
    const auto count = static_cast<int64_t>(scale.thresholds.size());
    const Var above = toFloat(b, b.op("greater", {{"x", mean}, {"y", b.constant("thresholds", scale.thresholds, {count})}}));
    level = b.op("reduce_sum", {{"x", above}, {"axes", ints({0})}, {"keep_dims", true}});
  }
  const Var row = scriptRow(b, scriptTable(plan.rows, frames), static_cast<int64_t>(plan.rows.size()), frames, level);
  const Var first = sliceOf(b, row, {0, 0, 0}, {1, 1, frames});
  const Var second = sliceOf(b, row, {0, 1, 0}, {1, 2, frames});
  const Var digit = b.op("mod", {{"x", counter}, {"y", b.constant("ten", {10.0f}, {1})}});
  Var resolved = b.op("select", {{"cond", b.op("equal", {{"x", first}, {"y", b.constant("counter_mark", {static_cast<float>(kCounterMark)}, {1})}})},
                                 {"a", b.op("reshape", {{"x", digit}, {"shape", ints({1, 1, 1})}})},
                                 {"b", first}});
  resolved = b.op("select", {{"cond", b.op("equal", {{"x", resolved}, {"y", b.constant("prompt_mark", {static_cast<float>(kPromptMark)}, {1})}})},
                             {"a", b.op("reshape", {{"x", toFloat(b, prompt)}, {"shape", ints({1, 1, 1})}})},
                             {"b", resolved}});
  return b.op("concat", {{"values", tuple({resolved, second})}, {"axis", 1}});
}

}  // namespace

NemotronMultilingualStreamingConfig smallMultilingualConfig() {
  NemotronMultilingualStreamingConfig config;
  config.melFeatures = 16;
  config.chunkMelFrames = 32;
  config.chunkMs = 320;
  config.preEncodeCache = 3;
  config.totalMelFrames = 35;
  config.vocabSize = 20;
  config.blankIdx = 20;
  config.encoderDim = 4;
  config.decoderHidden = 16;
  config.decoderLayers = 2;
  config.cacheChannelShape = {1, 2, 3, 4};
  config.cacheTimeShape = {1, 2, 4, 2};
  config.numPrompts = 5;
  config.defaultPromptId = 1;
  config.promptDictionary = {{"auto", 1}, {"en", 2}, {"de", 3}, {"fr", 4}};
  config.langTagTokenIds = {kTagEn, kTagDe, kTagFr};
  return config;
}

int64_t framesPerChunk(const NemotronMultilingualStreamingConfig& config) { return config.chunkMelFrames / 8; }

NemotronFrame blankFrame(const NemotronMultilingualStreamingConfig& config) {
  const auto blank = static_cast<int32_t>(config.blankIdx);
  return {blank, blank};
}

NemotronFrame tokenFrame(const NemotronMultilingualStreamingConfig& config, int32_t token) {
  return {token, static_cast<int32_t>(config.blankIdx)};
}

MultilingualPlan multilingualPlan(const NemotronMultilingualStreamingConfig& config,
                                  const std::vector<std::pair<int, std::vector<NemotronFrame>>>& levels) {
  MultilingualPlan plan;
  const auto frames = static_cast<std::size_t>(framesPerChunk(config));
  plan.rows.assign(plan.amplitudes.size(), std::vector<NemotronFrame>(frames, blankFrame(config)));
  for (const auto& [level, leading] : levels) {
    auto& row = plan.rows.at(static_cast<std::size_t>(level));
    if (leading.size() > frames) throw std::invalid_argument("more plan frames than the chunk has");
    std::copy(leading.begin(), leading.end(), row.begin());
  }
  return plan;
}

std::vector<float> levelChunk(const NemotronMultilingualStreamingConfig& config, const MultilingualPlan& plan,
                              int level) {
  const float amplitude = plan.amplitudes.at(static_cast<std::size_t>(level));
  std::vector<float> samples(static_cast<std::size_t>(config.chunkSamples()));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 16000.0));
  }
  return samples;
}

std::vector<float> levelAudio(const NemotronMultilingualStreamingConfig& config, const MultilingualPlan& plan,
                              const std::vector<int>& levels) {
  std::vector<float> audio;
  for (const int level : levels) {
    const std::vector<float> chunk = levelChunk(config, plan, level);
    audio.insert(audio.end(), chunk.begin(), chunk.end());
  }
  return audio;
}

void writeMultilingualEncoder(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config,
                              const MultilingualPlan& plan, const MultilingualVariant& variant, bool asPackage) {
  ModelBuilder b;
  const Var mel = b.input("mel", DataType::Float32, {1, config.melFeatures, config.totalMelFrames});
  b.input("mel_length", DataType::Int32, {1});
  const Var one = b.constant("one", {1.0f}, {1});
  Var counter;
  Var length;
  if (variant.stateful) {
    length = b.input("cache_len", DataType::Int32, {1});
    const Var state = b.state("chunk_counter", {1});
    const Var old = b.op("read_state", {{"input", state}});
    b.statement("write_state", {{"data", b.op("add", {{"x", old}, {"y", b.constant("one_half", {1.0f}, {1}, DataType::Float16)}})},
                                {"input", state}});
    counter = toFloat(b, old);
  } else {
    const Var channel = b.input("cache_channel", DataType::Float32, config.cacheChannelShape);
    const Var time = b.input("cache_time", DataType::Float32, config.cacheTimeShape);
    length = b.input("cache_len", DataType::Int32, {1});
    b.output("cache_channel_out", b.op("add", {{"x", channel}, {"y", one}}));
    b.output("cache_time_out", b.op("add", {{"x", time}, {"y", one}}));
    const std::vector<int64_t> begin(config.cacheChannelShape.size(), 0);
    const std::vector<int64_t> end(config.cacheChannelShape.size(), 1);
    counter = b.op("reshape", {{"x", sliceOf(b, channel, begin, end)}, {"shape", ints({1})}});
  }
  b.output("cache_len_out", b.op("add", {{"x", length}, {"y", b.constantInt("one_int", {1}, {1})}}));
  const Var prompt = b.input("prompt_id", DataType::Int32, {1});

  const int64_t frames = framesPerChunk(config);
  const Var ids = plannedIds(b, config, plan, mel, counter, prompt);  // [1, 2, T]
  Var encoded = ids;
  if (config.encoderDim > 2) {
    encoded = b.op("concat", {{"values", tuple({ids, b.op("fill", {{"shape", ints({1, config.encoderDim - 2, frames})}, {"value", 0.0f}})})},
                              {"axis", 1}});
  }
  Var proj = b.op("concat", {{"values", tuple({b.op("transpose", {{"x", ids}, {"perm", ints({0, 2, 1})}}),
                                               b.op("fill", {{"shape", ints({1, frames, kProjection - 2})}, {"value", 0.0f}})})},
                             {"axis", 2}});
  if (variant.float16Outputs) {
    encoded = b.op("cast", {{"x", encoded}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
    proj = b.op("cast", {{"x", proj}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
  }
  b.output("encoded", encoded);
  if (variant.projection) b.output("encoder_proj", proj);
  if (asPackage) {
    b.writePackage(model);
  } else {
    b.write(model);
  }
}

void writeMultilingualDecoder(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config) {
  ModelBuilder b;
  const StateInputs in = decoderInputs(b, config);
  const LstmPredictionNetwork net =
      lstmPredictionNetwork(b, in.token, in.hIn, in.cIn, config.decoderLayers, config.decoderHidden);
  const Var rest = b.op("fill", {{"shape", ints({1, 1, kProjection - 2 - kLstmUnits})}, {"value", 0.0f}});
  const Var row = b.op("concat", {{"values", tuple({net.target, stateMagnitude(b, in.hIn, in.cIn), net.output, rest})},
                                  {"axis", -1}});  // [1, 1, 640]
  const Var column = b.op("transpose", {{"x", row}, {"perm", ints({0, 2, 1})}});                    // [1, 640, 1]
  const Var later = b.op("fill", {{"shape", ints({1, kProjection, 1})}, {"value", -7.0f}});
  b.output("decoder_out", b.op("concat", {{"values", tuple({column, later})}, {"axis", 2}}));
  b.output("h_out", net.hOut);
  b.output("c_out", net.cOut);
  b.write(model);
}

void writeMultilingualJoint(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config) {
  ModelBuilder b;
  const Var encoderStep = b.input("encoder", DataType::Float32, {1, config.encoderDim, 1});
  const Var decoderStep = b.input("decoder", DataType::Float32, {1, kProjection, 1});
  const Var lastToken = sliceOf(b, decoderStep, {0, 0, 0}, {1, 1, 1});
  const Var magnitude = sliceOf(b, decoderStep, {0, 1, 0}, {1, 2, 1});
  b.output("logits", oneHot(b, config, stepChoice(b, config, encoderStep, lastToken, magnitude)));
  b.write(model);
}

void writeMultilingualFusedModel(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config,
                                 int kind) {
  ModelBuilder b;
  const StateInputs in = decoderInputs(b, config);
  const Var step = kind == 3 ? projectedIds(b, b.input("encoder_proj", DataType::Float32, {1, 1, kProjection}))
                             : b.input("encoder", DataType::Float32, {1, config.encoderDim, 1});
  const LstmPredictionNetwork net =
      lstmPredictionNetwork(b, in.token, in.hIn, in.cIn, config.decoderLayers, config.decoderHidden);
  const Var logits = oneHot(b, config, stepChoice(b, config, step, net.target, stateMagnitude(b, in.hIn, in.cIn)));
  if (kind == 2) {
    b.output("token_id", b.op("reduce_argmax", {{"x", logits}, {"axis", -1}, {"keep_dims", true}}));
  } else {
    b.output("logits", logits);
  }
  b.output("h_out", net.hOut);
  b.output("c_out", net.cOut);
  b.write(model);
}

void writeMultilingualBatchedJoint(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config,
                                   int64_t k, bool float16Logits) {
  ModelBuilder b;
  const Var proj = b.input("encoder_proj", DataType::Float32, {1, k, kProjection});
  const Var decoderStep = b.input("decoder", DataType::Float32, {1, kProjection, 1});
  const Var lastToken = sliceOf(b, decoderStep, {0, 0, 0}, {1, 1, 1});
  const Var magnitude = sliceOf(b, decoderStep, {0, 1, 0}, {1, 2, 1});
  const Var first = sliceOf(b, proj, {0, 0, 0}, {1, k, 1});  // [1, K, 1]
  const Var second = sliceOf(b, proj, {0, 0, 1}, {1, k, 2});
  const Var choice = plannedChoice(b, config, first, second, lastToken, magnitude);
  std::vector<float> ids(static_cast<std::size_t>(config.blankIdx + 1));
  std::iota(ids.begin(), ids.end(), 0.0f);
  const Var vocabulary = b.constant("ids", ids, {1, 1, 1, config.blankIdx + 1});
  Var logits = toFloat(b, b.op("equal", {{"x", vocabulary}, {"y", b.op("reshape", {{"x", choice}, {"shape", ints({1, k, 1, 1})}})}}));
  if (float16Logits) logits = b.op("cast", {{"x", logits}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
  b.output("logits", logits);
  b.write(model);
}

void writeMultilingualTokenizer(const std::filesystem::path& file, const NemotronMultilingualStreamingConfig& config) {
  nlohmann::json vocabulary = digitWordVocabulary();
  vocabulary[std::to_string(kTagEn)] = "<en>";
  vocabulary[std::to_string(kTagDe)] = "<de>";
  vocabulary[std::to_string(kTagFr)] = "<fr>";
  vocabulary[std::to_string(config.blankIdx)] = "<blank>";
  writeTextFile(file, vocabulary.dump());
}

void writeMultilingualMetadata(const std::filesystem::path& file, const NemotronMultilingualStreamingConfig& config) {
  nlohmann::json metadata = nemotronMetadata(config);
  metadata["num_prompts"] = config.numPrompts;
  metadata["default_prompt_id"] = config.defaultPromptId;
  metadata["prompt_dictionary"] = config.promptDictionary;
  metadata["lang_tag_token_ids"] = config.langTagTokenIds;
  writeTextFile(file, metadata.dump(2));
}

void writeMultilingualFolder(const std::filesystem::path& folder, const NemotronMultilingualStreamingConfig& config,
                             const MultilingualPlan& plan, const MultilingualVariant& variant) {
  std::filesystem::create_directories(folder);
  writeMultilingualEncoder(folder / (variant.encoderAsPackage ? "encoder.mlpackage" : "encoder.mlmodelc"), config, plan,
                           variant, variant.encoderAsPackage);
  if (variant.bare) {
    writeMultilingualDecoder(folder / "decoder.mlmodelc", config);
    writeMultilingualJoint(folder / "joint.mlmodelc", config);
  }
  if (variant.decoderJoint) writeMultilingualFusedModel(folder / "decoder_joint.mlmodelc", config, 1);
  if (variant.decoderJointArgmax) writeMultilingualFusedModel(folder / "decoder_joint_argmax.mlmodelc", config, 2);
  if (variant.decoderJointNoEncProj) writeMultilingualFusedModel(folder / "decoder_joint_noencproj.mlmodelc", config, 3);
  if (variant.batchedJoint) {
    writeMultilingualBatchedJoint(folder / "joint_noencproj_batched.mlmodelc", config, variant.batchedK,
                                  variant.batchedFloat16Logits);
  }
  if (variant.tokenizer) writeMultilingualTokenizer(folder / "tokenizer.json", config);
  if (variant.metadata) writeMultilingualMetadata(folder / "metadata.json", config);
}

}  // namespace sonveil::testing
