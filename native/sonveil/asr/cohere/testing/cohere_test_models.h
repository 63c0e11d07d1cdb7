#pragma once

// Small compiled models with the Cohere recognizer's contract (feature names, shapes and
// element types), for tests and benchmarks.
//
// Encoder: "input_features" [1, 128, 3500] and "feature_length" → "hidden_states" [1, S, 2]:
// channel 0 holds the feature length, channel 1 the input feature of bin 5, frame 7.
//
// Decoder: takes the 16 caches [1, 8, 108, 128] and returns each plus one, so a cache counts
// the steps it went through. Its logits ([1, 1, 64]) at position p are the script's scores for
// p, plus the script's weight for p times the one-hot of floor(hidden channel 0 / 100) (the
// encoder's feature length in hundreds). Every check it makes answers the broken token 63
// instead: the 16 caches must all have counted p steps, the input at positions 0-9 must be the
// English prompt, and the self mask must be as the decoder variant defines it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/coreml/data_type.h"

namespace sonveil::testing {

inline constexpr int64_t kCohereTestVocabulary = 64;
inline constexpr int64_t kCohereBrokenToken = 63;

struct CohereDecoderScript {
  std::map<int64_t, std::vector<float>> scores;  // per position; absent positions score 0
  std::map<int64_t, float> hiddenWeight;         // per position
  bool staticMask = true;
  coreml::DataType cacheType = coreml::DataType::Float16;
  bool withLogits = true;
  int omittedCacheLayer = -1;  // that layer's "k_cache_<i>_out" is missing
  int64_t encoderSeqLen = 438;
};

// Scores with `value` for `token` and 0 elsewhere.
std::vector<float> oneHotScores(int64_t token, float value = 1.0f);
// The decoder picks tokens[p] at every listed position p.
CohereDecoderScript picking(const std::map<int64_t, int64_t>& tokens);

void writeCohereDecoder(const std::filesystem::path& model, const CohereDecoderScript& script);
void writeCohereEncoder(const std::filesystem::path& model, int64_t sequenceLength = 438);
// {"<id>": "<piece>"} for ids 0-63: control tokens, "▁w5" … word pieces, byte pieces.
void writeCohereVocabulary(const std::filesystem::path& file);
// Encoder, the decoder of the script's mask variant and "vocab.json" in one folder.
void writeCohereModelFolder(const std::filesystem::path& folder, const CohereDecoderScript& script);

}  // namespace sonveil::testing
