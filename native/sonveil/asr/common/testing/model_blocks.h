#pragma once

// Building blocks of the streaming engines' test models: a real LSTM prediction network over a
// token embedding, and the slice, cast and script helpers the fixtures share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {

// One encoder frame of a token script: the two ids its channels 0 and 1 carry.
struct NemotronFrame {
  int32_t first = 0;
  int32_t second = 0;
};

// Targets 0-4999 have an embedding; a larger target fails the prediction.
inline constexpr int kPredictionVocabulary = 5000;
inline constexpr int kLstmUnits = 8;

struct LstmPredictionNetwork {
  coreml::testing::Var target;  // float [1, 1, 1]
  coreml::testing::Var output;  // float [1, 1, kLstmUnits]
  coreml::testing::Var hOut;    // the state shape [layers, 1, stateSize]
  coreml::testing::Var cOut;
};

// One LSTM step (kLstmUnits units) on the first kLstmUnits channels of layer 0 of the
// [layers, 1, stateSize] states; every other state value passes through unchanged.
LstmPredictionNetwork lstmPredictionNetwork(coreml::testing::ModelBuilder& b, const coreml::testing::Var& targets,
                                            const coreml::testing::Var& hIn, const coreml::testing::Var& cIn,
                                            int64_t layers, int64_t stateSize);

// [1, 1, 1]: the sum of every |value| of both states.
coreml::testing::Var stateMagnitude(coreml::testing::ModelBuilder& b, const coreml::testing::Var& h,
                                    const coreml::testing::Var& c);

coreml::testing::Var sliceOf(coreml::testing::ModelBuilder& b, const coreml::testing::Var& x,
                             std::vector<int64_t> begin, std::vector<int64_t> end);
coreml::testing::Var toFloat(coreml::testing::ModelBuilder& b, const coreml::testing::Var& x);
coreml::testing::Var toInt(coreml::testing::ModelBuilder& b, const coreml::testing::Var& x);

// The script of the test joints: channel 0 and 1 of a [1, 2, 1] encoder step hold two ids;
// the answer is `second` when the last token equals `first`, else `first` (float [1, 1, 1]).
coreml::testing::Var scriptedChoice(coreml::testing::ModelBuilder& b, const coreml::testing::Var& encoderStep,
                                    const coreml::testing::Var& lastToken);

// A script table [windows, 2, frames] of float ids: channel 0 holds every frame's `first`,
// channel 1 its `second`. Every window must have `frames` frames.
template <typename Frame>
std::vector<float> scriptTable(const std::vector<std::vector<Frame>>& windows, int64_t frames) {
  if (windows.empty()) throw std::invalid_argument("the encoder script needs a window");
  std::vector<float> table;
  for (const auto& window : windows) {
    if (static_cast<int64_t>(window.size()) != frames) throw std::invalid_argument("script window of the wrong length");
    for (const Frame& frame : window) table.push_back(static_cast<float>(frame.first));
    for (const Frame& frame : window) table.push_back(static_cast<float>(frame.second));
  }
  return table;
}

// The row of a script table [rows, 2, frames] that the counter selects (counter mod rows).
coreml::testing::Var scriptRow(coreml::testing::ModelBuilder& b, const std::vector<float>& table, int64_t rows,
                               int64_t frames, const coreml::testing::Var& counter);

// Writes (replaces) a whole text file; throws when it cannot.
void writeTextFile(const std::filesystem::path& file, const std::string& text);

// {"<id>": "<piece>"}: ids 0-9 are "▁zero" … "▁nine", 10 is "s".
nlohmann::json digitWordVocabulary();

// The metadata.json keys the English and the multilingual Nemotron streaming configs share.
template <typename Config>
nlohmann::json nemotronMetadata(const Config& config) {
  return {{"sample_rate", config.sampleRate},
          {"mel_features", config.melFeatures},
          {"chunk_mel_frames", config.chunkMelFrames},
          {"chunk_ms", config.chunkMs},
          {"pre_encode_cache", config.preEncodeCache},
          {"total_mel_frames", config.totalMelFrames},
          {"vocab_size", config.vocabSize},
          {"blank_idx", config.blankIdx},
          {"encoder_dim", config.encoderDim},
          {"decoder_hidden", config.decoderHidden},
          {"decoder_layers", config.decoderLayers},
          {"cache_channel_shape", config.cacheChannelShape},
          {"cache_time_shape", config.cacheTimeShape}};
}

}  // namespace sonveil::testing
