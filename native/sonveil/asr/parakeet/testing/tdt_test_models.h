#pragma once

// Small decoder and joint models with the Parakeet feature contract, whose decisions a test
// scripts through the encoder frames it feeds them.
//
// Scripted joint: "encoder_step" [1, H, 1], "decoder_step" [1, 640, 1] →
//   "token_id"   int32 [1, 1, 1] = channel 0 of the frame (truncated)
//   "token_prob" fp32  [1, 1, 1] = channel 1
//   "duration"   int32 [1, 1, 1] = channel 2 (a duration-bin index)
//   with topK = K: "top_k_ids" int32 [1, K, 1] = channels 3 … 3+K−1,
//                  "top_k_logits" fp32 [1, K, 1] = channels 3+K … 3+2K−1
// Echo decoder: "targets" int32 [1, 1], "target_length" int32 [1], "h_in"/"c_in" fp32
//   [layers, 1, 640] → "decoder" fp32 [1, 640, 1] every value the token fed, "h_out" = h_in + 1
//   (so a zeroed state counts the runs), "c_out" = c_in.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/coreml/data_type.h"
#include "platform/coreml/ml_multi_array.h"

namespace sonveil::testing {

struct ScriptedJointOptions {
  int64_t hiddenSize = 1024;
  int64_t topK = 0;                     // 0: no top-K outputs
  std::set<std::string> omitOutputs = {};    // outputs left out of the model
  coreml::DataType topKIdsType = coreml::DataType::Int32;      // Float32 to break the contract
  coreml::DataType topKLogitsType = coreml::DataType::Float32;  // Int32 to break the contract
  int64_t topKLogitsCount = -1;         // -1: K; another count gives lists of unequal length
  // "token_prob" = decoder_step[0, 0, 0] × 0.0001 instead of channel 1: with the echo decoder
  // it tells which token the prediction network was fed last.
  bool probabilityFromDecoderStep = false;
};

void writeScriptedJoint(const std::filesystem::path& bundle, const ScriptedJointOptions& options = {});

struct EchoDecoderOptions {
  int64_t layers = 2;
  bool omitDecoderOutput = false;
  // Shape of "decoder" (640 values echoing the token, or any other count of them).
  std::vector<int64_t> projectionShape = {1, 640, 1};
  coreml::DataType projectionType = coreml::DataType::Float32;
};

void writeEchoDecoder(const std::filesystem::path& bundle, const EchoDecoderOptions& options = {});

// One encoder frame's script for the joint.
struct ScriptedFrame {
  int64_t token = 0;
  float probability = 1;
  int64_t durationBin = 0;
  std::vector<int64_t> topKIds = {};
  std::vector<float> topKLogits = {};
};

// A Float32 encoder output holding the frames' channels, zero elsewhere: [1, H, T] or, time
// major, [1, T, H].
coreml::MLMultiArrayPtr scriptedEncoderOutput(const std::vector<ScriptedFrame>& frames, int64_t hiddenSize = 1024,
                                              bool timeMajor = false);
// Writes the channels of one frame into position `frame` of a [1, H, T] array.
void writeScriptedFrame(coreml::MLMultiArray& output, int64_t frame, const ScriptedFrame& script);

}  // namespace sonveil::testing

namespace sonveil::testing {

// Real-size stand-ins with random weights, for benchmarks: a 2-layer LSTM prediction network of
// width 640 over an 8193-token embedding, and a joint from 1024 + 640 inputs to 8193 token
// logits and 5 duration bins (argmax, softmax probability, and top-K when `topK` > 0). Its duration
// is always bin 1 (one frame), so decoding a window takes one joint call per frame.
void writeRealisticDecoder(const std::filesystem::path& bundle, int64_t vocabularySize = 8193);
void writeRealisticJoint(const std::filesystem::path& bundle, int64_t topK = 0, int64_t encoderHidden = 1024,
                         int64_t vocabularySize = 8193);

}  // namespace sonveil::testing
