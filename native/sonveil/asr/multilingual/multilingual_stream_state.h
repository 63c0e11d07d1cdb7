#pragma once

// The state one multilingual stream keeps from chunk to chunk, apart from the models it runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/multilingual/nemotron_multilingual_tokenizer.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"

namespace sonveil {

// Counters of the chunk pipeline, the speculative path and the rescue.
struct MultilingualStatistics {
  uint64_t prepNanos = 0;
  uint64_t encNanos = 0;
  uint64_t decNanos = 0;
  int64_t chunkCount = 0;
  int64_t vadSkipCount = 0;
  int64_t specWindowsTotal = 0;
  int64_t specWindowsAllBlank = 0;
  int64_t specWindowsHitNonBlank = 0;
  int64_t detectedBlankSpanCount = 0;
  int64_t blankRescueCount = 0;
};

// The samples received and the index of the first one not yet decoded.
struct MultilingualAudioBuffer {
  std::vector<float> samples;
  std::size_t offset = 0;

  std::size_t pending() const { return samples.size() - offset; }
};

// The encoder side of a stream: its caches (tensors, or the state object of a stateful
// encoder), the mel frames kept for the next chunk, and the next chunk's prepared output.
struct MultilingualEncoderStream {
  EncoderCacheManager::Caches caches;
  std::shared_ptr<coreml::MLState> state;
  coreml::MLMultiArrayPtr melCache;
  coreml::MLMultiArrayPtr prefetchedMel;
  coreml::MLMultiArrayPtr prefetchedEncoded;
  coreml::MLMultiArrayPtr prefetchedEncoderProj;

  void dropPrepared() {
    prefetchedMel.reset();
    prefetchedEncoded.reset();
    prefetchedEncoderProj.reset();
  }
};

// The prediction network's state between decode steps: LSTM arrays and the token fed next.
struct MultilingualDecoderState {
  coreml::MLMultiArrayPtr h;
  coreml::MLMultiArrayPtr c;
  int32_t token = 13087;
};

// What a stream decoded: ids and timings since the last finish, the rest since the last reset.
struct MultilingualTranscript {
  std::vector<int64_t> tokenIds;  // language tags included
  std::vector<TokenTiming> timings;  // one per token that is not a language tag
  int64_t absoluteFrameBase = 0;  // encoder frames before the current chunk
  std::optional<std::string> firstDetectedLanguage;
  int64_t processedChunks = 0;

  // One emitted token at a frame of the current chunk: its id, its timing unless it is a
  // language tag, and the language a first tag announces.
  void record(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer,
              const std::set<int64_t>& langTagTokenIds);
  // The timing of a token that is not a language tag: 80 ms from its frame, its raw piece,
  // confidence 1.
  void appendTiming(int64_t token, int64_t frameInChunk, const NemotronMultilingualTokenizer& tokenizer,
                    const std::set<int64_t>& langTagTokenIds);
  // The text of one id: a language tag in brackets, else its decoded text; none when empty.
  static std::optional<std::string> tokenizerPiece(const NemotronMultilingualTokenizer& tokenizer, int64_t id);
  // The final punctuation of a finished text: the first letter capitalised and the text closed
  // with "." (or "。" for zh / ja) unless it ends with a closing mark.
  static std::string tidyTerminalPunctuation(const std::string& text, const std::optional<std::string>& language);
};

// The language a stream is told: the prompt id the encoder is steered with, the language code,
// and whether the prediction network is seeded with the code's tag token.
struct MultilingualLanguageSettings {
  int32_t promptId = 101;
  std::optional<std::string> code;
  bool forcedPrefix = false;
};

// What the last finish left.
struct MultilingualFinishRecord {
  int64_t tokenCount = 0;
  std::optional<std::string> detectedLanguage;
  int64_t processedChunks = 0;
  std::vector<TokenTiming> timings;
};

// The reusable one-frame inputs of the decode steps; a step makes its own for an absent one.
struct MultilingualStepBuffers {
  coreml::MLMultiArrayPtr encoderStep;      // [1, encoderDim, 1]
  coreml::MLMultiArrayPtr encoderProjStep;  // [1, 1, 640]
  coreml::MLMultiArrayPtr tokenInput;       // [1, 1] Int32
  coreml::MLMultiArrayPtr tokenLength;      // [1] Int32 holding 1
  coreml::MLMultiArrayPtr projectionWindow;  // the batched joint's [1, K, 640]
};

}  // namespace sonveil
