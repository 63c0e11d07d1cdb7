#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Synthetic PocketTTS language packs for tests: every model in the real compiled format,
// honouring the feature contracts of the engine, with simple exact behaviour:
//
// cond_prefill / cond_step: for each layer writes conditioning row r into the key half of
//   slot position + r (r < valid_len) and valid_len into the value half; position += valid_len.
// flowlm_step: x = sequence (bos_emb where it is NaN) is written into slot `position` (keys
//   and values, tiled); position += 1; transformer_out = tile(x) * 0.5 + mean(layer-0 keys of
//   slot 0); EOS logit = (position - eosPosition) * 0.01 - 4, so the first step whose position
//   input exceeds eosPosition ends speech (with the default 0, the first step).
// flow_decoder_fused: latent_final = latent_init + 0.1 * transformer_out[0..32).
// mimi_decoder: states attn0_offset (+1 per call), attn1_offset (+2 per call) and conv0_prev
//   (the last two latents); audio = latent (32), new attn0, new attn1, then new attn0 repeated.
// pocket_state: "prefill" writes rows like cond_prefill into fp16 states k_cache<i>/v_cache<i>;
//   "generate" returns latent_final = sequence + latent_in + 0.001 * sum(k_cache0) and is_eos as
//   flowlm_step, and writes the sequence into slot `position` of k_cache0.
// mimi encoder: conditioning frame f, value j = audio sample f * 1920 + j.
namespace sonveil::testing {

namespace fs = std::filesystem;

struct PocketPackOptions {
  std::string language = "english";
  int layers = 6;
  bool models = true;  // false: constants and voices only
  double eosPosition = 0;  // speech ends at the first step; 1e6: never
  // pocket_state "prefill" returns "new_position" = position + valid_len + bias, when set.
  std::optional<float> stateNewPositionBias = std::nullopt;
  bool stateLatentFp16 = false;
  bool flowDecoderOutputNamedLatentFinal = true;
  bool bosBeforeVoice = true;
  bool mimiInitState = true;  // attn0_offset starts at 100
  bool pocketState = true;
  bool packMimiEncoder = false;  // mimi_encoderv3.mlmodelc in the pack
  // Predefined voices written as cache snapshots.
  std::vector<std::string> voices = {"nora"};
  int voiceSeqLen = 4;
  int voiceOffset = 4;
};

// Sizes of the fixture.
inline constexpr int kMimiInitialCount = 100;

// The fixture tokenizer: one token per printable ASCII character, the word-start mark, and
// the short-text padding (nine marks) as one token.
std::string pocketTokenizerModel();

// Model writers (each writes NAME.mlmodelc at `bundle`).
void writeCondModel(const fs::path& bundle, int layers, int tokens, bool validLen);
void writeFlowlmStep(const fs::path& bundle, int layers, double eosPosition);
void writeFlowDecoder(const fs::path& bundle, bool latentFinalName = true);
void writeMimiDecoder(const fs::path& bundle);
void writePocketState(const fs::path& bundle, int layers, double eosPosition, std::optional<float> newPositionBias,
                      bool latentFp16);
void writeMimiEncoder(const fs::path& bundle, bool fp16Output = false);

// A safetensors file image from (name -> dtype, shape, raw bytes), in name order, with
// "__metadata__" when given.
struct SafetensorsEntry {
  std::string dtype;
  std::vector<int64_t> shape;
  std::string bytes;
};
std::string safetensorsImage(const std::map<std::string, SafetensorsEntry>& entries,
                             const std::string& metadataJson = "");
std::string floatBytes(const std::vector<float>& values);
std::string int64Bytes(int64_t value);
// A voice snapshot: layer L, slot s, value v of the keys = 0.001 * (L + 1) + 0.0001 * s, values
// the negatives.
std::string voiceSafetensors(int layers, int seqLen, int64_t offset);

// Writes a whole pack at `languageRoot` (".../v2.1/<language>"): the compiled models, then
// constants_bin (tables, tokenizer, voices, initial Mimi state).
void writePocketPack(const fs::path& languageRoot, const PocketPackOptions& options = {});
void writePackModels(const fs::path& languageRoot, const PocketPackOptions& options = {});
void writePackConstants(const fs::path& languageRoot, const PocketPackOptions& options = {});
// Writes the shared encoder "mimi_encoderv2.mlmodelc" into a repository root.
void writeSharedMimiEncoder(const fs::path& repositoryRoot);

}  // namespace sonveil::testing
