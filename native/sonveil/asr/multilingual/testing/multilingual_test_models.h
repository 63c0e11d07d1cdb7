#pragma once

// Small compiled model folders with the multilingual streaming engine's contract (file names,
// feature names, shapes and element types), for tests and benchmarks.
//
// Token plan: the encoder measures the chunk's audio level (the mean log-mel of the chunk's own
// columns of its "mel" input) and answers the plan row of that level as encoder frames: channel
// 0 and 1 of each frame hold two ids, and the joints choose `second` when the last token equals
// `first`, else `first` (so {a, blank} emits a; {a, b} emits a, b, a, b ... until the 10-symbol
// cap). A `first` of kCounterMark stands for the digit of the chunk counter (the encoder's
// caches, or its state, count the chunks), kPromptMark for the prompt id the encoder was given,
// freshOnly(t) for t while the prediction network's state is all zeros and blank afterwards.
// "encoded" is [1, encoderDim, T] and "encoder_proj" [1, T, 640], with the two ids in front.
//
// Prediction network: a real LSTM over the token; "decoder_out" is [1, 640, 2] with the token in
// channel 0 of time 0 and the sum of |h_in| and |c_in| in channel 1. The fused models run the same network with the joint's choice.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_streaming_config.h"

namespace sonveil::testing {

inline constexpr int32_t kCounterMark = -1;
inline constexpr int32_t kPromptMark = -2;
constexpr int32_t freshOnly(int32_t token) { return -10 - token; }
// Tag tokens of the test vocabulary.
inline constexpr int32_t kTagEn = 13;
inline constexpr int32_t kTagDe = 14;
inline constexpr int32_t kTagFr = 15;

struct MultilingualPlan {
  // Amplitudes of the test levels, ascending; level 0 is silence.
  std::vector<float> amplitudes{0.0f, 0.05f, 0.5f};
  // One row of framesPerChunk frames per level.
  std::vector<std::vector<NemotronFrame>> rows;
};

struct MultilingualVariant {
  bool stateful = false;          // state object instead of cache tensors
  bool float16Outputs = false;    // "encoded" and "encoder_proj" as Float16
  bool projection = true;         // the encoder gives "encoder_proj"
  bool bare = true;               // decoder.mlmodelc and joint.mlmodelc
  bool decoderJoint = false;      // B1
  bool decoderJointArgmax = false;  // B2
  bool decoderJointNoEncProj = false;  // B3+B1
  bool batchedJoint = false;
  int64_t batchedK = 8;
  bool batchedFloat16Logits = false;
  bool encoderAsPackage = false;  // encoder.mlpackage instead of encoder.mlmodelc
  bool metadata = true;
  bool tokenizer = true;
};

// 16 mel bands, 32 mel frames (5120 samples, 4 encoder frames) per chunk, 3 cached frames,
// vocabulary of 20 with blank 20, tags 13-15 ("<en>", "<de>", "<fr>"), prompts auto 1, en 2,
// de 3, fr 4, encoder width 4, decoder 2 × 16, tiny caches.
NemotronMultilingualStreamingConfig smallMultilingualConfig();
int64_t framesPerChunk(const NemotronMultilingualStreamingConfig& config);

// A plan whose every level is blank, with the given levels' leading frames replaced.
MultilingualPlan multilingualPlan(const NemotronMultilingualStreamingConfig& config,
                                  const std::vector<std::pair<int, std::vector<NemotronFrame>>>& levels);
// One chunk of audio at a level of the plan (a 440 Hz tone; silence for amplitude 0).
std::vector<float> levelChunk(const NemotronMultilingualStreamingConfig& config, const MultilingualPlan& plan,
                              int level);
// Chunks of the given levels, one after another.
std::vector<float> levelAudio(const NemotronMultilingualStreamingConfig& config, const MultilingualPlan& plan,
                              const std::vector<int>& levels);

NemotronFrame blankFrame(const NemotronMultilingualStreamingConfig& config);
NemotronFrame tokenFrame(const NemotronMultilingualStreamingConfig& config, int32_t token);

void writeMultilingualEncoder(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config,
                              const MultilingualPlan& plan, const MultilingualVariant& variant, bool asPackage = false);
void writeMultilingualDecoder(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config);
void writeMultilingualJoint(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config);
// "decoder_joint" (kind 1), "decoder_joint_argmax" (2) or "decoder_joint_noencproj" (3).
void writeMultilingualFusedModel(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config,
                                 int kind);
// One-hot [1, K, 1, V] logits of the scripted choice of every window row.
void writeMultilingualBatchedJoint(const std::filesystem::path& model, const NemotronMultilingualStreamingConfig& config,
                                   int64_t k, bool float16Logits = false);
// {"<id>": "<piece>"}: 0-9 "▁zero" … "▁nine", 10 "s", 13-15 the tags, blankIdx "<blank>".
void writeMultilingualTokenizer(const std::filesystem::path& file, const NemotronMultilingualStreamingConfig& config);
// All seventeen keys.
void writeMultilingualMetadata(const std::filesystem::path& file, const NemotronMultilingualStreamingConfig& config);

void writeMultilingualFolder(const std::filesystem::path& folder, const NemotronMultilingualStreamingConfig& config,
                             const MultilingualPlan& plan, const MultilingualVariant& variant = {});

}  // namespace sonveil::testing
