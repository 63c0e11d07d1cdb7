#pragma once

// Small compiled models with the English Nemotron engine's contract (feature names, shapes and
// element types of a NemotronStreamingConfig), for tests and benchmarks.
//
// Token script, as for the end-of-utterance fixtures: every encoder frame carries two ids in
// its channels 0 and 1 (D = 2); the joint reads the last token L from channel 0 of the decoder
// column and chooses `second` when L equals `first`, else `first`, as one-hot logits over ids
// 0...blankIdx. So {a, blank} emits a; {a, b} emits a, b, a, b ... until the 10-symbol cap.
//
// Decoder: a real LSTM over the token (8 units in layer 0 of the [L, 1, S] states, the rest
// passed through). "decoder_out" is [1, S, 2]: time 0 holds the token in channel 0, the sum of
// |h_in| and |c_in| in channel 1 and the LSTM output in channels 2-9; time 1 holds -7. S ≥ 10.
//
// Encoder: each cache output is its input plus one, and chunk n (n = the mean of the first
// channel value, the first time value and cache_len - 1 it receives) answers row n mod rows of
// the script as "encoded" [1, 2, T]; a cache that is not handed on moves the engine onto
// another row.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/common/testing/model_blocks.h"
#include "sonveil/asr/streaming/nemotron_streaming_config.h"

namespace sonveil::testing {

struct NemotronEncoderScript {
  std::vector<std::vector<NemotronFrame>> chunks;  // each of framesPerChunk frames
  int framesPerChunk = 0;                          // 0: chunkMelFrames / 8
  bool zeroOutput = false;                         // "encoded" all zeros
  std::set<std::string> omittedOutputs;            // e.g. "cache_time_out"
};

// A script of `count` chunks of blank frames with the given chunks' leading frames replaced.
NemotronEncoderScript nemotronScript(const NemotronStreamingConfig& config, int count,
                                     const std::vector<std::pair<int, std::vector<NemotronFrame>>>& chunks);
int nemotronFramesPerChunk(const NemotronStreamingConfig& config, const NemotronEncoderScript& script);

NemotronFrame blankOf(const NemotronStreamingConfig& config);
NemotronFrame tokenOf(const NemotronStreamingConfig& config, int32_t token);

// A float [1, 2, frames] encoder output carrying the frames.
coreml::MLMultiArrayPtr nemotronEncoded(const std::vector<NemotronFrame>& frames);

void writeNemotronEncoder(const std::filesystem::path& model, const NemotronStreamingConfig& config,
                          const NemotronEncoderScript& script);
void writeNemotronDecoder(const std::filesystem::path& model, const NemotronStreamingConfig& config);
void writeNemotronJoint(const std::filesystem::path& model, const NemotronStreamingConfig& config);
void writeNemotronDecoderJoint(const std::filesystem::path& model, const NemotronStreamingConfig& config);
// {"<id>": "<piece>"}: 0-9 "▁zero" … "▁nine", 10 "s", blankIdx "<blank>".
void writeNemotronTokenizer(const std::filesystem::path& file, const NemotronStreamingConfig& config);
// The thirteen keys of the configuration.
void writeNemotronMetadata(const std::filesystem::path& file, const NemotronStreamingConfig& config);

struct NemotronFolderOptions {
  bool fused = false;
  bool metadata = true;
};
void writeNemotronModelFolder(const std::filesystem::path& folder, const NemotronStreamingConfig& config,
                              const NemotronEncoderScript& script, const NemotronFolderOptions& options = {});

// A small configuration for quick tests: 16 mel bands, 16 mel frames (2560 samples) per chunk,
// 3 cached frames, 2 encoder frames per chunk, blank 12, decoder 2 × 16, tiny caches.
NemotronStreamingConfig smallNemotronConfig();

}  // namespace sonveil::testing
