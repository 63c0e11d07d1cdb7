#include "sonveil/tts/pocket/testing/pocket_pack_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/tts/common/testing/safetensors_writer.h"
#include "sonveil/tts/pocket/sentence_piece.h"
#include "sonveil/tts/pocket/testing/sentence_piece_writer.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::ints;
using coreml::testing::ModelBuilder;
using coreml::testing::OutSpec;
using coreml::testing::Shape;
using coreml::testing::tuple;
using coreml::testing::Var;

const Shape kCacheShape{2, 1, 512, 16, 64};
const Shape kHalfShape{1, 512, 16, 64};

void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An output of the given name and declared shape.
void output(ModelBuilder& b, const std::string& name, const Var& v, const Shape& shape, const std::string& dtype = "fp32") {
  b.output(name, b.op("identity", {{"x", v}}, OutSpec{dtype, shape, name}));
}

// `type` producing an output directly (no identity copy of a large cache).
Var outputOp(ModelBuilder& b, const std::string& name, const std::string& type,
             const std::vector<std::pair<std::string, coreml::testing::Arg>>& args, const Shape& shape) {
  Var v = b.op(type, args, OutSpec{"fp32", shape, name});
  b.output(name, v);
  return v;
}

Var reshape(ModelBuilder& b, const Var& x, const Shape& shape) {
  return b.op("reshape", {{"x", x}, {"shape", ints(shape)}}, OutSpec{.shape = shape});
}

Var asInt(ModelBuilder& b, const Var& x) { return b.op("cast", {{"x", x}, {"dtype", "int32"}}, OutSpec{.dtype = "int32"}); }

Var ints32(ModelBuilder& b, const std::string& name, const std::vector<int32_t>& values) {
  return b.constantInt(name, values, {static_cast<int64_t>(values.size())});
}

// Writes `update` (slot count `slotsLength`, an int32 [1]) into `cache` at slot `position`;
// the slot axis is `slotAxis` of a tensor of rank `rank`.
Var writeSlots(ModelBuilder& b, const Var& cache, const Var& update, const Var& position, const Var& slotsLength,
               const std::vector<int32_t>& fullShape, int slotAxis, const std::string& tag,
               const std::string& outputName = "") {
  std::vector<int32_t> before(fullShape.begin(), fullShape.begin() + slotAxis);
  std::vector<int32_t> after(fullShape.begin() + slotAxis + 1, fullShape.end());
  std::vector<int32_t> zeros(fullShape.size() - 1, 0);
  std::vector<Var> beginParts, sizeParts;
  if (slotAxis > 0) beginParts.push_back(ints32(b, tag + "_b0", std::vector<int32_t>(before.size(), 0)));
  beginParts.push_back(asInt(b, position));
  if (!after.empty()) beginParts.push_back(ints32(b, tag + "_b1", std::vector<int32_t>(after.size(), 0)));
  if (slotAxis > 0) sizeParts.push_back(ints32(b, tag + "_s0", before));
  sizeParts.push_back(slotsLength);
  if (!after.empty()) sizeParts.push_back(ints32(b, tag + "_s1", after));
  Var begin = b.op("concat", {{"values", tuple(beginParts)}, {"axis", 0}, {"interleave", false}});
  Var size = b.op("concat", {{"values", tuple(sizeParts)}, {"axis", 0}, {"interleave", false}});
  Var end = b.op("add", {{"x", begin}, {"y", size}});
  const std::vector<std::pair<std::string, coreml::testing::Arg>> args{
      {"x", cache}, {"update", update}, {"begin", begin}, {"end", end}};
  if (!outputName.empty()) return outputOp(b, outputName, "slice_update", args, Shape(fullShape.begin(), fullShape.end()));
  return b.op("slice_update", args);
}

// The first `valid` rows of the conditioning as [1, 1, valid, 16, 64], and the same shape
// filled with `validLen`.
struct Rows {
  Var keys, values, count;
};

Rows conditioningRows(ModelBuilder& b, const Var& conditioning, const Var& validLen, const std::string& tag) {
  Var count = asInt(b, validLen);
  Var size = b.op("concat", {{"values", tuple({ints32(b, tag + "_one", {1}), count, ints32(b, tag + "_w", {1024})})},
                             {"axis", 0}, {"interleave", false}});
  Var rows = b.op("slice_by_size", {{"x", conditioning}, {"begin", ints({0, 0, 0})}, {"size", size}});
  Var shape = b.op("concat", {{"values", tuple({ints32(b, tag + "_11", {1, 1}), count, ints32(b, tag + "_hd", {16, 64})})},
                              {"axis", 0}, {"interleave", false}});
  Var keys = b.op("reshape", {{"x", rows}, {"shape", shape}});
  Var values = b.op("add", {{"x", b.op("mul", {{"x", keys}, {"y", 0.0f}})}, {"y", validLen}});
  return {keys, values, count};
}

Var eosOf(ModelBuilder& b, const Var& position, double eosPosition) {
  Var shifted = b.op("sub", {{"x", position}, {"y", static_cast<float>(eosPosition)}});
  return b.op("add", {{"x", b.op("mul", {{"x", shifted}, {"y", 0.01f}})}, {"y", -4.0f}});
}

std::string layerText(int i) { return std::to_string(i); }

// prefix + i (appended: "literal" + string trips a false -Wrestrict in GCC 12).
std::string tagOf(const char* prefix, int i, const char* suffix = "") {
  std::string out(prefix);
  out.append(std::to_string(i));
  out.append(suffix);
  return out;
}

}  // namespace

std::string pocketTokenizerModel() {
  return spmCountingModel({{"\u2581\u2581\u2581\u2581\u2581\u2581\u2581\u2581\u2581", std::nullopt}});
}

void writeCondModel(const fs::path& bundle, int layers, int tokens, bool validLen) {
  ModelBuilder b;
  Var conditioning = b.input("conditioning", DataType::Float32, {1, tokens, 1024});
  Var valid = validLen ? b.input("valid_len", DataType::Float32, {1}) : b.constant("one", {1.0f}, {1});
  std::vector<Var> caches, positions;
  for (int i = 0; i < layers; ++i) {
    caches.push_back(b.input("cache" + layerText(i), DataType::Float32, kCacheShape));
    positions.push_back(b.input("position" + layerText(i), DataType::Float32, {1}));
  }
  Rows rows = conditioningRows(b, conditioning, valid, "rows");
  Var update = b.op("concat", {{"values", tuple({rows.keys, rows.values})}, {"axis", 0}, {"interleave", false}});
  // Outputs declared in reverse so that the description order says nothing.
  for (int i = layers - 1; i >= 0; --i) {
    writeSlots(b, caches[i], update, positions[i], rows.count, {2, 1, 512, 16, 64}, 2, tagOf("w", i),
               tagOf("new_cache_", 2 * i + 1, "_out"));
    output(b, "new_position_" + std::to_string(3 + 9 * i), b.op("add", {{"x", positions[i]}, {"y", valid}}), {1});
  }
  b.write(bundle);
}

void writeFlowlmStep(const fs::path& bundle, int layers, double eosPosition) {
  ModelBuilder b;
  Var sequence = b.input("sequence", DataType::Float32, {1, 1, 32});
  Var bos = b.input("bos_emb", DataType::Float32, {32});
  std::vector<Var> caches, positions;
  for (int i = 0; i < layers; ++i) {
    caches.push_back(b.input("cache" + layerText(i), DataType::Float32, kCacheShape));
    positions.push_back(b.input("position" + layerText(i), DataType::Float32, {1}));
  }
  Var isNan = b.op("not_equal", {{"x", sequence}, {"y", sequence}});
  Var x = b.op("select", {{"cond", isNan}, {"a", reshape(b, bos, {1, 1, 32})}, {"b", sequence}});
  Var tiled = reshape(b, b.op("tile", {{"x", x}, {"reps", ints({1, 1, 32})}}), {1, 1, 1024});
  Var token = reshape(b, b.op("tile", {{"x", tiled}, {"reps", ints({2, 1, 1})}}), {2, 1, 1, 16, 64});
  Var firstSlot = b.op("slice_by_size", {{"x", caches[0]}, {"begin", ints({0, 0, 0, 0, 0})}, {"size", ints({1, 1, 1, 16, 64})}});
  Var meanKeys = b.op("reduce_mean", {{"x", firstSlot}, {"axes", ints({0, 1, 2, 3, 4})}, {"keep_dims", false}});
  Var transformer = b.op("add", {{"x", b.op("mul", {{"x", tiled}, {"y", 0.5f}})}, {"y", meanKeys}});
  output(b, "eos_logit", reshape(b, eosOf(b, positions[0], eosPosition), {1, 1, 1}), {1, 1, 1});
  Var one = ints32(b, "one_slot", {1});
  for (int i = layers - 1; i >= 0; --i) {
    writeSlots(b, caches[i], token, positions[i], one, {2, 1, 512, 16, 64}, 2, tagOf("w", i),
               tagOf("new_cache_", 2 * i + 1, "_out"));
    output(b, "new_position_" + std::to_string(3 + 9 * i), b.op("add", {{"x", positions[i]}, {"y", 1.0f}}), {1});
  }
  output(b, "transformer_hidden", transformer, {1, 1, 1024});
  b.write(bundle);
}

void writeFlowDecoder(const fs::path& bundle, bool latentFinalName) {
  ModelBuilder b;
  Var transformer = b.input("transformer_out", DataType::Float32, {1, 1024});
  Var noise = b.input("latent_init", DataType::Float32, {1, 32});
  Var head = b.op("slice_by_size", {{"x", transformer}, {"begin", ints({0, 0})}, {"size", ints({1, 32})}});
  Var latent = b.op("add", {{"x", noise}, {"y", b.op("mul", {{"x", head}, {"y", 0.1f}})}});
  if (latentFinalName) {
    output(b, "latent_final", latent, {1, 32});
  } else {
    // Without "latent_final" the first output in name order is taken.
    output(b, "a_latent", latent, {1, 32});
    output(b, "b_other", b.op("mul", {{"x", latent}, {"y", 0.0f}}), {1, 32});
  }
  b.write(bundle);
}

void writeMimiDecoder(const fs::path& bundle) {
  ModelBuilder b;
  Var latent = b.input("latent", DataType::Float32, {1, 32});
  Var attn0 = b.input("attn0_offset", DataType::Float32, {1});
  Var attn1 = b.input("attn1_offset", DataType::Float32, {1});
  Var prev = b.input("conv0_prev", DataType::Float32, {1, 32, 2});
  Var count0 = b.op("add", {{"x", attn0}, {"y", 1.0f}});
  Var count1 = b.op("add", {{"x", attn1}, {"y", 2.0f}});
  Var rest = b.op("tile", {{"x", count0}, {"reps", ints({1886})}});
  Var audio = b.op("concat", {{"values", tuple({reshape(b, latent, {32}), count0, count1, rest})}, {"axis", 0}, {"interleave", false}});
  Var older = b.op("slice_by_size", {{"x", prev}, {"begin", ints({0, 0, 1})}, {"size", ints({1, 32, 1})}});
  Var newPrev = b.op("concat", {{"values", tuple({older, reshape(b, latent, {1, 32, 1})})}, {"axis", 2}, {"interleave", false}});
  // Numbered so that numeric, not textual, order pairs them with attn0 and attn1.
  output(b, "new_offset_12", count1, {1});
  output(b, "audio_pcm", reshape(b, audio, {1, 1, 1920}), {1, 1, 1920});
  output(b, "conv_prev_next", newPrev, {1, 32, 2});
  output(b, "new_offset_3", count0, {1});
  b.write(bundle);
}

void writePocketState(const fs::path& bundle, int layers, double eosPosition, std::optional<float> newPositionBias,
                      bool latentFp16) {
  ModelBuilder b;
  b.function("prefill", "ios18");
  {
    Var conditioning = b.input("conditioning", DataType::Float32, {1, 256, 1024});
    Var valid = b.input("valid_len", DataType::Float32, {1});
    Var position = b.input("position", DataType::Float32, {1});
    std::vector<Var> kStates, vStates;
    for (int i = 0; i < layers; ++i) {
      kStates.push_back(b.state("k_cache" + layerText(i), kHalfShape));
      vStates.push_back(b.state("v_cache" + layerText(i), kHalfShape));
    }
    Rows rows = conditioningRows(b, conditioning, valid, "rows");
    Var keys = b.op("cast", {{"x", reshape(b, rows.keys, {1, -1, 16, 64})}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
    Var values = b.op("cast", {{"x", reshape(b, rows.values, {1, -1, 16, 64})}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
    for (int i = 0; i < layers; ++i) {
      for (int kv = 0; kv < 2; ++kv) {
        Var state = kv == 0 ? kStates[i] : vStates[i];
        Var old = b.op("read_state", {{"input", state}});
        Var updated = writeSlots(b, old, kv == 0 ? keys : values, position, rows.count, {1, 512, 16, 64}, 1,
                                 tagOf("p", i, kv ? "v" : "k"));
        b.statement("write_state", {{"data", updated}, {"input", state}});
      }
    }
    if (newPositionBias)
      output(b, "new_position", b.op("add", {{"x", b.op("add", {{"x", position}, {"y", valid}})}, {"y", *newPositionBias}}), {1});
    else
      output(b, "prefilled", b.op("mul", {{"x", valid}, {"y", 1.0f}}), {1});
  }
  b.function("generate", "ios18");
  {
    Var sequence = b.input("sequence", DataType::Float32, {1, 1, 32});
    Var noise = b.input("latent_in", DataType::Float32, {1, 32});
    Var position = b.input("position", DataType::Float32, {1});
    std::vector<Var> kStates;
    for (int i = 0; i < layers; ++i) {
      kStates.push_back(b.state("k_cache" + layerText(i), kHalfShape));
      b.state("v_cache" + layerText(i), kHalfShape);
    }
    Var k0 = b.op("read_state", {{"input", kStates[0]}});
    Var k0f = b.op("cast", {{"x", k0}, {"dtype", "fp32"}}, OutSpec{.dtype = "fp32"});
    Var sum = b.op("reduce_sum", {{"x", k0f}, {"axes", ints({0, 1, 2, 3})}, {"keep_dims", false}});
    Var seq = reshape(b, sequence, {1, 32});
    Var latent = b.op("add", {{"x", b.op("add", {{"x", seq}, {"y", noise}})}, {"y", b.op("mul", {{"x", sum}, {"y", 0.001f}})}});
    Var token = b.op("cast", {{"x", reshape(b, b.op("tile", {{"x", seq}, {"reps", ints({1, 32})}}), {1, 1, 16, 64})},
                             {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"});
    Var written = writeSlots(b, k0, token, position, ints32(b, "one_slot", {1}), {1, 512, 16, 64}, 1, "g");
    b.statement("write_state", {{"data", written}, {"input", kStates[0]}});
    if (latentFp16)
      output(b, "latent_final", b.op("cast", {{"x", latent}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"}), {1, 32}, "fp16");
    else
      output(b, "latent_final", latent, {1, 32});
    output(b, "is_eos", eosOf(b, position, eosPosition), {1});
  }
  b.write(bundle);
}

void writeMimiEncoder(const fs::path& bundle, bool fp16Output) {
  ModelBuilder b;
  Var audio = b.input("audio", DataType::Float32, {1, 1, 240000});
  Var frames = reshape(b, audio, {1, 125, 1920});
  Var conditioning = b.op("slice_by_size", {{"x", frames}, {"begin", ints({0, 0, 0})}, {"size", ints({1, 125, 1024})}});
  if (fp16Output)
    output(b, "conditioning", b.op("cast", {{"x", conditioning}, {"dtype", "fp16"}}, OutSpec{.dtype = "fp16"}),
           {1, 125, 1024}, "fp16");
  else
    output(b, "conditioning", conditioning, {1, 125, 1024});
  b.write(bundle);
}

std::string floatBytes(const std::vector<float>& values) {
  std::string out(values.size() * 4, '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], 4);
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
  return out;
}

std::string int64Bytes(int64_t value) {
  std::string out(8, '\0');
  for (int k = 0; k < 8; ++k) out[k] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * k)) & 0xFF);
  return out;
}

std::string safetensorsImage(const std::map<std::string, SafetensorsEntry>& entries, const std::string& metadataJson) {
  std::vector<SafeTensor> tensors;
  for (const auto& [name, entry] : entries) tensors.push_back({name, entry.dtype, entry.shape, entry.bytes});
  return safetensorsBytes(tensors, metadataJson);
}

std::string voiceSafetensors(int layers, int seqLen, int64_t offset) {
  std::map<std::string, SafetensorsEntry> entries;
  for (int L = 0; L < layers; ++L) {
    std::vector<float> cache(static_cast<size_t>(2) * seqLen * 1024);
    for (int kv = 0; kv < 2; ++kv)
      for (int s = 0; s < seqLen; ++s)
        for (int v = 0; v < 1024; ++v) {
          const float value = 0.001f * static_cast<float>(L + 1) + 0.0001f * static_cast<float>(s);
          cache[(static_cast<size_t>(kv) * seqLen + s) * 1024 + v] = kv == 0 ? value : -value;
        }
    const std::string prefix = "transformer.layers." + std::to_string(L) + ".self_attn/";
    entries[prefix + "cache"] = {"F32", {2, 1, seqLen, 16, 64}, floatBytes(cache)};
    entries[prefix + "offset"] = {"I64", {1}, int64Bytes(offset)};
  }
  entries["transformer.norm.weight"] = {"F16", {4}, std::string(8, '\0')};
  return safetensorsImage(entries, R"({"format":"pt"})");
}

void writePocketPack(const fs::path& root, const PocketPackOptions& o) {
  if (o.models) writePackModels(root, o);
  writePackConstants(root, o);
}

void writePackModels(const fs::path& root, const PocketPackOptions& o) {
  writeCondModel(root / "cond_prefill.mlmodelc", o.layers, 256, true);
  writeFlowlmStep(root / "flowlm_step.mlmodelc", o.layers, o.eosPosition);
  writeFlowDecoder(root / "flow_decoder_fused.mlmodelc", o.flowDecoderOutputNamedLatentFinal);
  writeMimiDecoder(root / "mimi_decoder.mlmodelc");
  if (o.pocketState) writePocketState(root / "pocket_state.mlmodelc", o.layers, o.eosPosition, o.stateNewPositionBias, o.stateLatentFp16);
  if (o.packMimiEncoder) writeMimiEncoder(root / "mimi_encoderv3.mlmodelc");
}

void writePackConstants(const fs::path& root, const PocketPackOptions& o) {
  const fs::path constants = root / "constants_bin";
  const std::string tokenizer = pocketTokenizerModel();
  writeFile(constants / "tokenizer.model", tokenizer);
  const size_t rows = SentencePieceTokenizer(tokenizer).pieces().size();
  std::vector<float> table(rows * 1024);
  for (size_t r = 0; r < rows; ++r)
    for (size_t j = 0; j < 1024; ++j) table[r * 1024 + j] = std::sin(0.1f * static_cast<float>(r) + 0.01f * static_cast<float>(j));
  writeFile(constants / "text_embed_table.bin", floatBytes(table));
  std::vector<float> bos(32);
  for (int k = 0; k < 32; ++k) bos[k] = 0.5f + 0.01f * static_cast<float>(k);
  writeFile(constants / "bos_emb.bin", floatBytes(bos));
  if (o.bosBeforeVoice) writeFile(constants / "bos_before_voice.bin", floatBytes(std::vector<float>(1024, 0.25f)));
  for (const std::string& voice : o.voices)
    writeFile(constants / (voice + ".safetensors"), voiceSafetensors(o.layers, o.voiceSeqLen, o.voiceOffset));
  if (o.mimiInitState) {
    writeFile(constants / "mimi_init_state" / "attn0_offset.bin", floatBytes({static_cast<float>(kMimiInitialCount)}));
    writeFile(constants / "mimi_init_state" / "conv0_prev.bin", floatBytes({1, 2, 3}));  // wrong size: ignored
  }
}

void writeSharedMimiEncoder(const fs::path& repositoryRoot) { writeMimiEncoder(repositoryRoot / "mimi_encoderv2.mlmodelc"); }

}  // namespace sonveil::testing
