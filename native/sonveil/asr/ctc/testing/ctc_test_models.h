#pragma once

// Synthetic CTC model folders in the real compiled-model format.
//
// The mel model reshapes the window into 188 frames of 1280 samples (zero-padded at the end):
//   "audio" [1, 240000] or [240000], fp32 or fp16; "audio_length" int32 [1] →
//   "melspectrogram_features" fp32 [1, 188, 1280] (or [1, 188, 1, 1280]) and, unless left out,
//   "mel_length" int32 [1].
// The encoder reads the first V samples of each frame as that frame's logits, times the mel
// length and times "input_1":
//   "melspectrogram_features", "mel_length" int32 [1], "input_1" fp16 [1, 1, 1, 1] →
//   "ctc_head_raw_output" [1, 188, V] (or [1, V, 1, 188]) and/or "ctc_head_output".
// So audio made by samplesForLogits() comes out as exactly those logits.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sonveil/asr/ctc/ctc_models.h"

namespace sonveil::testing {

inline constexpr int64_t kCtcWindowSamples = 240000;
inline constexpr int64_t kCtcFrames = 188;
inline constexpr int64_t kCtcSamplesPerFrame = 1280;

struct SyntheticCtcOptions {
  int64_t vocabularySize = 8;  // V, at most 1280
  bool audioRank2 = true;
  bool audioHalf = false;
  enum class MelLength { one, audioLength, absent, zero };
  MelLength melLength = MelLength::one;
  bool melRank4 = false;
  std::string melOutputName = "melspectrogram_features";
  // raw: "ctc_head_raw_output"; normalized: "ctc_head_output" = log-softmax of the logits;
  // rawAndUniform: the raw output beside a uniform "ctc_head_output"; none: neither name.
  enum class Head { raw, normalized, rawAndUniform, none };
  Head head = Head::raw;
  int64_t headRank = 3;  // 3: [1, T, V]; 4: [1, V, 1, T]; 2: [T, V]
};

// Writes MelSpectrogram.mlmodelc and AudioEncoder.mlmodelc into `folder`.
void writeSyntheticCtcModels(const std::filesystem::path& folder, const SyntheticCtcOptions& options = {});
// The set as loadDirect would build it, without logging; the given vocabulary.
CtcModels loadSyntheticCtcModels(const std::filesystem::path& folder, CtcVocabulary vocabulary,
                                 CtcModelVariant variant = CtcModelVariant::ctc110m);

// Samples whose frame t (1280 samples from t * 1280) starts with `frameLogits[t]`; `total`
// samples at least as many as the frames need (zero elsewhere).
std::vector<float> samplesForLogits(const std::vector<std::vector<float>>& frameLogits, int64_t total = 0);

// "vocab.json" of the map.
void writeCtcVocabularyFile(const std::filesystem::path& folder, const CtcVocabulary& vocabulary);

struct TokenizerFixture {
  std::vector<std::pair<std::string, int64_t>> vocab;
  std::vector<std::string> merges;  // "left right"
  std::vector<std::pair<std::string, int64_t>> addedTokens;
  std::string type = "BPE";
};
// "tokenizer.json" of the fixture.
void writeTokenizerFile(const std::filesystem::path& folder, const TokenizerFixture& fixture);

// A small English-like piece set: "<unk>" 0, "▁" 1, the letters a-z 2..27, "▁" + letter
// 28..53, and the merges given. The blank is the vocabulary size.
TokenizerFixture letterTokenizer(std::vector<std::string> merges = {});
// The id-to-piece map of a tokenizer fixture (for "vocab.json").
CtcVocabulary vocabularyOf(const TokenizerFixture& fixture);

}  // namespace sonveil::testing
