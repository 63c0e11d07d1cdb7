#include "sonveil/tts/chatterbox/testing/chatterbox_test_models.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/hub/testing/fake_hub.h"
#include "sonveil/hub/testing/hub_publish.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::Var;
using coreml::testing::ints;

std::vector<int32_t> orFlat(const std::vector<int32_t>& script, int64_t length, int32_t flat) {
  if (!script.empty()) return script;
  return std::vector<int32_t>(static_cast<size_t>(length), flat);
}

// logits [batch, vocab]: one-hot at script[index] (index an int32 [1] var); vocab means flat.
Var scriptedLogits(ModelBuilder& b, const TransformerContract& c, const TransformerScript& s, const Var& index) {
  auto table = b.constantInt("token_script", orFlat(s.tokens, c.context, static_cast<int32_t>(c.vocab)), {c.context});
  auto token = b.op("gather", {{"x", table}, {"indices", index}, {"axis", 0}});
  auto hot = b.op("one_hot", {{"indices", token},
                              {"one_hot_vector_size", c.vocab + 1},
                              {"axis", -1},
                              {"on_value", s.onValue},
                              {"off_value", 0.0f}},
                      {.dtype = "fp32"});
  auto row = b.op("slice_by_size", {{"x", hot}, {"begin", ints({0, 0})}, {"size", ints({1, c.vocab})}});
  return b.op("tile", {{"x", row}, {"reps", ints({c.batch, 1})}});
}

coreml::testing::Shape withLayers(const TransformerContract& c) {
  coreml::testing::Shape shape{c.layers};
  shape.insert(shape.end(), c.layerShape.begin(), c.layerShape.end());
  return shape;
}

}  // namespace

TransformerContract TransformerContract::multilingual() { return {2, 256, 1024, 1024, 8194, 30, {2, 16, 1024, 64}, true}; }

TransformerContract TransformerContract::nano() { return {1, 512, 768, 1536, 6563, 12, {12, 1536, 64}, false}; }

std::vector<int32_t> tokenScript(const TransformerContract& contract, int64_t L, const std::vector<int32_t>& tokens) {
  std::vector<int32_t> script(static_cast<size_t>(contract.context), static_cast<int32_t>(contract.vocab));
  for (size_t j = 0; j < tokens.size() && L - 1 + static_cast<int64_t>(j) < contract.context; ++j) {
    script[static_cast<size_t>(L - 1) + j] = tokens[j];
  }
  return script;
}

void writeScriptedPrefill(const std::filesystem::path& bundle, const TransformerContract& c, const TransformerScript& s) {
  ModelBuilder b;
  b.input("inputs_embeds", DataType::Float32, {c.batch, c.prefillRows, c.width});
  auto length = b.input("input_len", DataType::Int32, {1});
  auto index = b.op("sub", {{"x", length}, {"y", b.constantInt("one", {1}, {1})}});
  b.output("logits", scriptedLogits(b, c, s, index));
  if (c.alignment) {
    b.output("align_attn", b.op("fill", {{"shape", ints({3, 2, c.context})}, {"value", 0.0f}}, {.dtype = "fp32"}));
  }
  // Values taken through the input keep the runtime from folding the caches into constants at
  // load time; tests load many of these models.
  auto zero = b.op("mul", {{"x", b.op("cast", {{"x", length}, {"dtype", "fp16"}}, {.dtype = "fp16"})},
                           {"y", b.constant("zero", {0.0f}, {}, DataType::Float16)}});
  auto kValue = b.op("add", {{"x", zero}, {"y", b.constant("kv_k_value", {s.kvKValue}, {}, DataType::Float16)}});
  auto vValue = b.op("add", {{"x", zero}, {"y", b.constant("kv_v_value", {s.kvVValue}, {}, DataType::Float16)}});
  // Named as the outputs, so no identity op copies the large caches once more.
  b.output("kv_k", b.op("fill", {{"shape", ints(withLayers(c))}, {"value", kValue}}, {.dtype = "fp16", .name = "kv_k"}));
  b.output("kv_v", b.op("fill", {{"shape", ints(withLayers(c))}, {"value", vValue}}, {.dtype = "fp16", .name = "kv_v"}));
  b.write(bundle);
}

void writeScriptedDecode(const std::filesystem::path& bundle, const TransformerContract& c, const TransformerScript& s) {
  ModelBuilder b;
  b.input("inputs_embeds", DataType::Float32, {c.batch, 1, c.width});
  auto position = b.input("cur_len", DataType::Int32, {1});
  for (int64_t layer = 0; layer < c.layers; ++layer) {
    b.state("kv_k_" + std::to_string(layer), c.layerShape);
    b.state("kv_v_" + std::to_string(layer), c.layerShape);
  }
  b.output("logits", scriptedLogits(b, c, s, position));
  if (c.alignment) {
    auto keys = b.constantInt("align_script", orFlat(s.alignKeys, c.context, 0), {c.context});
    auto key = b.op("gather", {{"x", keys}, {"indices", position}, {"axis", 0}});
    auto hot = b.op("one_hot", {{"indices", key},
                                {"one_hot_vector_size", c.context},
                                {"axis", -1},
                                {"on_value", s.alignValue},
                                {"off_value", 0.0f}},
                        {.dtype = "fp32"});
    b.output("align_attn", b.op("tile", {{"x", hot}, {"reps", ints({3, 1})}}));
  }
  b.write(bundle);
}

void writeCopyFlow(const std::filesystem::path& bundle, int64_t tokenBucket) {
  ModelBuilder b;
  const int64_t frames = 2 * tokenBucket;
  b.input("tokens", DataType::Int32, {1, tokenBucket});
  b.input("token_len", DataType::Int32, {1});
  b.input("prompt_len", DataType::Int32, {1});
  b.input("prompt_feat", DataType::Float32, {1, frames, 80});
  b.input("embedding", DataType::Float32, {1, 192});
  auto z = b.input("z", DataType::Float32, {1, 80, frames});
  b.output("mel", b.op("identity", {{"x", z}}));
  b.write(bundle);
}

void writeSumVocoder(const std::filesystem::path& bundle, int64_t melFrames) {
  ModelBuilder b;
  b.input("mel", DataType::Float32, {1, 80, melFrames});
  b.input("phase_vec", DataType::Float32, {1, 9, 1});
  auto noise = b.input("noise", DataType::Float32, {1, 9, melFrames * 480});
  b.output("audio", b.op("reduce_sum", {{"x", noise}, {"axes", ints({1})}, {"keep_dims", false}}));
  b.write(bundle);
}

std::vector<float> expectedSumVocoderAudio(uint64_t seed, int64_t tokenDraws, int64_t zValues, int64_t frameBucket,
                                           int64_t samples) {
  SplitMix64 rng(seed);
  for (int64_t i = 0; i < tokenDraws; ++i) rng.uniform();
  for (int64_t i = 0; i < zValues; ++i) rng.normal();
  for (int i = 0; i < 8; ++i) rng.phase();
  const int64_t row = frameBucket * 480;
  std::vector<float> noise(static_cast<size_t>(9 * row));
  for (float& v : noise) v = rng.normal();
  std::vector<float> audio(static_cast<size_t>(samples));
  for (int64_t i = 0; i < samples; ++i) {
    float sum = 0;
    for (int64_t h = 0; h < 9; ++h) sum += noise[static_cast<size_t>(h * row + i)];
    audio[static_cast<size_t>(i)] = sum;
  }
  ChatterboxMLSupport::applyStartRamp(audio);
  return audio;
}

std::string multilingualTokenizerJson() {
  nlohmann::json vocab = nlohmann::json::object();
  int64_t id = 1;
  vocab["[UNK]"] = id++;
  for (const char* tag : {"[SPACE]", "[en]", "[de]", "[fr]"}) vocab[tag] = id++;
  for (char c = 'a'; c <= 'z'; ++c) vocab[std::string(1, c)] = id++;
  vocab["."] = id++;
  vocab[","] = id++;
  vocab["he"] = id++;
  nlohmann::json added = nlohmann::json::array();
  for (const char* tag : {"[SPACE]", "[en]", "[de]", "[fr]"}) added.push_back({{"id", vocab[tag]}, {"content", tag}});
  return nlohmann::json{{"added_tokens", added}, {"model", {{"vocab", vocab}, {"merges", {"h e"}}}}}.dump();
}

void writeMultilingualModels(const std::filesystem::path& repoDir, const TransformerScript& script) {
  namespace Names = ModelNames::Chatterbox;
  const auto contract = TransformerContract::multilingual();
  writeScriptedPrefill(repoDir / std::string(Names::prefillFile), contract, script);
  writeScriptedDecode(repoDir / std::string(Names::decodeFile), contract, script);
  writeCopyFlow(repoDir / std::string(Names::flowFile), 500);
  writeSumVocoder(repoDir / std::string(Names::vocoderFile), 1000);
}

void writeMultilingualRepo(const std::filesystem::path& repoDir, const TransformerScript& script,
                           const VoiceSpec& voice) {
  namespace Names = ModelNames::Chatterbox;
  writeMultilingualModels(repoDir, script);
  writeBinary(repoDir / std::string(Names::tablesFile), multilingualTablesBytes());
  writeBinary(repoDir / std::string(Names::defaultVoiceFile), voiceBytes(voice));
  writeBinary(repoDir / std::string(Names::tokenizerFile), multilingualTokenizerJson());
}

void writeNanoTokenizer(const std::filesystem::path& repoDir) {
  namespace Names = ModelNames::ChatterboxNano;
  nlohmann::json vocab = nlohmann::json::object();
  vocab["\u0120"] = 0;
  for (int b = 33; b <= 126; ++b) vocab[std::string(1, static_cast<char>(b))] = b - 32;
  writeBinary(repoDir / std::string(Names::vocabFile), vocab.dump());
  writeBinary(repoDir / std::string(Names::mergesFile), "#version: 0.2\n");
  writeBinary(repoDir / std::string(Names::addedTokensFile), R"({"<|x|>": 95})");
}

void writeNanoModels(const std::filesystem::path& repoDir, const TransformerScript& script) {
  namespace Names = ModelNames::ChatterboxNano;
  const auto contract = TransformerContract::nano();
  writeScriptedPrefill(repoDir / std::string(Names::prefillFile), contract, script);
  writeScriptedDecode(repoDir / std::string(Names::decodeFile), contract, script);
  writeCopyFlow(repoDir / std::string(Names::flowFile), 500);
  writeSumVocoder(repoDir / std::string(Names::vocoderFile), 1000);
  writeCopyFlow(repoDir / std::string(Names::flowFileExtended), 1000);
  writeSumVocoder(repoDir / std::string(Names::vocoderFileExtended), 2000);
}

void writeNanoRepo(const std::filesystem::path& repoDir, const TransformerScript& script, const VoiceSpec& voice) {
  namespace Names = ModelNames::ChatterboxNano;
  writeNanoModels(repoDir, script);
  writeBinary(repoDir / std::string(Names::tablesFile), nanoTablesBytes());
  writeBinary(repoDir / std::string(Names::defaultVoiceFile), voiceBytes(voice));
  writeNanoTokenizer(repoDir);
}

void publishFolder(FakeHub& hub, const std::string& repo, const std::filesystem::path& folder) {
  publishModelFolder(hub, repo, folder, "");
}

}  // namespace sonveil::testing
