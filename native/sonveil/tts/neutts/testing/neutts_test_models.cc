#include "sonveil/tts/neutts/testing/neutts_test_models.h"

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/common/testing/safetensors_writer.h"
#include "sonveil/tts/neutts/neutts_constants.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Var;
using coreml::testing::ints;

constexpr int64_t kContext = NeuTtsConstants::maxContext;

std::string milType(DataType t) {
  switch (t) {
    case DataType::Float16: return "fp16";
    case DataType::Float64: return "fp64";
    case DataType::Int32: return "int32";
    default: return "fp32";
  }
}

// [vocab] one-hot at script[index]; the vocabulary width means a flat row.
Var scriptedRow(ModelBuilder& b, const NeuTtsScript& s, const Var& index) {
  std::vector<int32_t> table = s.tokens;
  if (table.empty()) table.assign(kContext, static_cast<int32_t>(kNeuTtsVocab));
  auto token = b.op("gather", {{"x", b.constantInt("token_script", table, {kContext})}, {"indices", index}, {"axis", 0}});
  auto hot = b.op("one_hot",
                  {{"indices", token}, {"one_hot_vector_size", kNeuTtsVocab + 1}, {"axis", -1}, {"on_value", 1000.0f},
                   {"off_value", 0.0f}},
                  OutSpec{.dtype = "fp32"});
  auto row = b.op("slice_by_size", {{"x", hot}, {"begin", ints({0, 0})}, {"size", ints({1, kNeuTtsVocab})}});
  auto flat = b.op("reshape", {{"x", row}, {"shape", ints({kNeuTtsVocab})}});
  if (s.logitsType == DataType::Float32) return flat;
  return b.op("cast", {{"x", flat}, {"dtype", milType(s.logitsType)}}, OutSpec{.dtype = milType(s.logitsType)});
}

}  // namespace

std::vector<int32_t> neuTtsScript(int64_t n, const std::vector<int32_t>& tokens) {
  std::vector<int32_t> script(kContext, static_cast<int32_t>(kNeuTtsVocab));
  for (size_t j = 0; j < tokens.size() && n - 1 + static_cast<int64_t>(j) < kContext; ++j) {
    script[static_cast<size_t>(n - 1) + j] = tokens[j];
  }
  return script;
}

void writeNeuTtsPrefill(const std::filesystem::path& bundle, const NeuTtsScript& script) {
  ModelBuilder b;
  b.input("input_ids", DataType::Int32, {1, NeuTtsConstants::prefillLength});
  auto length = b.input("input_len", DataType::Int32, {1});
  auto index = b.op("sub", {{"x", length}, {"y", b.constantInt("one", {1}, {1})}});
  b.output("logits_last", scriptedRow(b, script, index));
  // Values taken through the input keep the runtime from folding the caches into constants.
  auto zero = b.op("mul", {{"x", b.op("cast", {{"x", length}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"})},
                           {"y", b.constant("zero", {0.0f}, {})}});
  const auto shape = ints({NeuTtsConstants::layerCount, 1, NeuTtsConstants::kvHeads, kContext, NeuTtsConstants::headDim});
  auto k = b.op("add", {{"x", zero}, {"y", b.constant("k_value", {0.25f}, {})}});
  auto v = b.op("add", {{"x", zero}, {"y", b.constant("v_value", {-0.5f}, {})}});
  b.output("kv_k", b.op("fill", {{"shape", shape}, {"value", k}}, OutSpec{.dtype = "fp32", .name = "kv_k"}));
  b.output("kv_v", b.op("fill", {{"shape", shape}, {"value", v}}, OutSpec{.dtype = "fp32", .name = "kv_v"}));
  b.write(bundle);
}

void writeNeuTtsDecode(const std::filesystem::path& bundle, const NeuTtsScript& script) {
  ModelBuilder b;
  b.input("input_ids", DataType::Int32, {1, 1});
  auto position = b.input("cur_len", DataType::Int32, {1});
  for (int64_t layer = 0; layer < NeuTtsConstants::layerCount; ++layer) {
    for (const char* prefix : {"kv_k_", "kv_v_"}) {
      b.state(std::string(prefix).append(std::to_string(layer)),
              {1, NeuTtsConstants::kvHeads, kContext, NeuTtsConstants::headDim});
    }
  }
  b.output("logits", scriptedRow(b, script, position));
  b.write(bundle);
}

void writeNeuTtsCodec(const std::filesystem::path& bundle) {
  ModelBuilder b;
  auto codes = b.input("codes", DataType::Int32, {1, 1}, {.ranges = {{1, 1}, {1, NeuTtsConstants::maxCodecCodes}}});
  auto values = b.op("cast", {{"x", codes}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
  auto column = b.op("reshape", {{"x", values}, {"shape", ints({-1, 1})}});
  auto repeated = b.op("tile", {{"x", column}, {"reps", ints({1, NeuTtsConstants::hopLength})}});
  b.output("audio", b.op("reshape", {{"x", repeated}, {"shape", ints({-1})}}));
  b.write(bundle);
}

std::string neuTtsTokenizerJson(bool emotionTags) {
  nlohmann::json vocab = nlohmann::json::object();
  vocab["\u0120"] = 0;
  for (int byte = 33; byte <= 126; ++byte) vocab[std::string(1, static_cast<char>(byte))] = byte - 32;
  vocab["He"] = 100;
  vocab["ll"] = 101;
  vocab["Hell"] = 102;
  vocab["Hello"] = 103;
  nlohmann::json added = nlohmann::json::array();
  auto add = [&](const std::string& content, int id) { added.push_back({{"id", id}, {"content", content}}); };
  add("<|TEXT_PROMPT_START|>", 200);
  add("<|TEXT_PROMPT_END|>", 201);
  add("<|SPEECH_GENERATION_START|>", 202);
  add("<|SPEECH_GENERATION_END|>", kNeuTtsEnd);
  int id = 210;
  for (const char* tag : {"<|ANGRY|>", "<|DISGUSTED|>", "<|FEARFUL|>", "<|HAPPY|>", "<|SAD|>", "<|SURPRISED|>"}) {
    if (emotionTags || std::string(tag) == "<|HAPPY|>") add(tag, id);
    ++id;
  }
  add("<|speech_0|>", kNeuTtsSpeech0);
  return nlohmann::json{{"added_tokens", added},
                        {"model", {{"vocab", vocab}, {"merges", {"H e", "l l", "He ll", "Hell o"}}}}}
      .dump();
}

std::string neuTtsSampleJson(const std::vector<int64_t>& codes, const std::string& text) {
  return nlohmann::json{{"codes", codes}, {"text", text}}.dump();
}

void writeNeuTtsRepo(const std::filesystem::path& repoDir, const NeuTtsScript& script) {
  namespace Names = ModelNames::NeuTts;
  writeNeuTtsPrefill(repoDir / std::string(Names::prefillFile), script);
  writeNeuTtsDecode(repoDir / std::string(Names::decodeFile), script);
  writeNeuTtsCodec(repoDir / std::string(Names::codecFile));
  writeBinary(repoDir / std::string(Names::tokenizerFile), neuTtsTokenizerJson());
  for (auto speaker : NeuTtsConstants::speakers) {
    writeBinary(repoDir / "samples" / (std::string(speaker) + ".json"), neuTtsSampleJson({1, 2, 3}, "Hi."));
  }
}

}  // namespace sonveil::testing
