#pragma once

// Small compiled models with the end-of-utterance engine's contract (feature names, shapes,
// element types and token ids), for tests and benchmarks of the streaming engines.
//
// Token script. Each encoder frame carries two ids in its hidden channels 0 and 1 (D = 2). The
// scripted joint reads the last emitted token L from channel 0 of the prediction output and
// answers `second` when L equals `first`, else `first`. So a frame {a, blank} emits a, a frame
// {a, b} emits a then b, and {eou, eou} signals the end of utterance. A frame cannot repeat
// the token that ended the frame before it.
//
// Prediction network: a real LSTM (8 units) over an embedding of targets 0-4999 (a larger target
// fails the prediction); its state lives in
// the first 8 of the 640 state channels, the rest pass through. Its "decoder" output is
// [1, 640, steps]: channel 0 of the last step holds the target, channels 1-8 the LSTM output;
// earlier steps hold -7 everywhere.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/streaming/streaming_chunk_size.h"

namespace sonveil::testing {

inline constexpr int32_t kBlank = 1026;
inline constexpr int32_t kEou = 1024;
inline constexpr int kEncoderHidden = 2;
// A token the prediction network cannot embed: the joint emits it, the step after it fails.
inline constexpr int32_t kFailingToken = 6000;

struct ScriptFrame {
  int32_t first = kBlank;
  int32_t second = kBlank;
};

inline ScriptFrame blankFrame() { return {kBlank, kBlank}; }
inline ScriptFrame tokenFrame(int32_t token) { return {token, kBlank}; }
inline ScriptFrame twoTokens(int32_t a, int32_t b) { return {a, b}; }
inline ScriptFrame eouFrame() { return {kEou, kEou}; }
inline ScriptFrame tokenThenEou(int32_t token) { return {token, kEou}; }

// A float [1, 2, frames] encoder output carrying the script.
coreml::MLMultiArrayPtr scriptedEncoderOutput(const std::vector<ScriptFrame>& frames);

struct DecoderModelOptions {
  int layers = 1;        // of the [layers, 1, 640] states
  int decoderSteps = 1;  // time steps of the "decoder" output
  std::string decoderOutput = "decoder";
  std::string hOutput = "h_out";
  std::string cOutput = "c_out";
};
// "targets", "target_length", "h_in", "c_in" → "decoder", "h_out", "c_out".
void writeLstmDecoder(const std::filesystem::path& model, const DecoderModelOptions& options = {});

// "encoder_step" [1, 2, 1], "decoder_step" [1, 640, 1] → "token_id" int32 [1, 1, 1], and with a
// probability output name also that output, a float [1, 1, 1] holding kScriptedTokenProb.
inline constexpr float kScriptedTokenProb = 0.75f;
void writeScriptedJoint(const std::filesystem::path& model, const std::string& tokenOutput = "token_id",
                        const std::string& probOutput = "");

struct FusedModelOptions {
  std::string tokenOutput = "token_id";
  std::string hOutput = "h_out";
  std::string cOutput = "c_out";
};
// The decoder and the joint above in one model: "targets", "h_in", "c_in", "encoder_step" →
// "token_id", "h_out", "c_out".
void writeFusedDecoderJoint(const std::filesystem::path& model, const FusedModelOptions& options = {});

// Streaming encoder for one chunk size. Its four caches count windows: each output cache is the
// input plus one (pre-encode and float caches everywhere, the length cache as an int32), so
// every window hands on different caches. Window n (n = the mean of the first element of the
// four caches it receives) outputs row n mod windows.size() of the script as "encoded_output"
// [1, 2, frames]; a cache that is not handed on moves the engine onto another row. Every
// script window must have `framesPerWindow` frames (default validOutputLen + 1, so that frames
// beyond the valid length exist).
struct EncoderScript {
  std::vector<std::vector<ScriptFrame>> windows;
  int framesPerWindow = 0;  // 0: validOutputLen + 1
  std::string encodedOutput = "encoded_output";
};
void writeSyntheticStreamingEncoder(const std::filesystem::path& model, StreamingChunkSize chunkSize,
                                    const EncoderScript& script);

// {"<id>": "<piece>"}: ids 0-9 are "▁zero" … "▁nine", 10 is "s", 1024 "<EOU>", 1026 "<blank>".
void writeEouVocabulary(const std::filesystem::path& file);

// A whole model folder: streaming_encoder, decoder, joint_decision and vocab.json, plus the
// fused model when asked.
void writeEouModelFolder(const std::filesystem::path& folder, StreamingChunkSize chunkSize,
                         const EncoderScript& script, bool withFusedModel = false);

// A window of `frames` frames: the given frames first, blanks after.
std::vector<ScriptFrame> scriptWindow(std::vector<ScriptFrame> frames, int totalFrames);

}  // namespace sonveil::testing
