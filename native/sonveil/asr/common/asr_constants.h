#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sonveil/asr/common/parakeet_vocabulary.h"

namespace sonveil {

// Fixed numbers shared by the Parakeet recognizers.
struct ASRConstants {
  static constexpr int64_t sampleRate = 16000;
  static constexpr double maxDurationSeconds = 15.0;
  static constexpr int64_t maxModelSamples = 240000;
  static constexpr double minimumAudioDurationSeconds = 0.3;
  static constexpr int64_t melHopSize = 160;
  static constexpr int64_t encoderSubsampling = 8;
  static constexpr int64_t samplesPerEncoderFrame = 1280;
  static constexpr double secondsPerEncoderFrame = 0.08;
  static constexpr int64_t encoderHiddenSize = 1024;
  static constexpr int64_t decoderHiddenSize = 640;
  static constexpr int64_t standardOverlapFrames = 25;
  static constexpr int64_t duplicateFrameTolerance = 25;
  static constexpr float minConfidence = 0.1f;
  static constexpr float maxConfidence = 1.0f;
  static constexpr double highWERThreshold = 0.15;
  // U+2581, the mark with which a piece starts a word.
  static constexpr std::string_view sentencePieceWordBoundary = "\u2581";

  // Default punctuation ids for recognizers without a vocabulary.
  static const std::vector<int64_t>& punctuationTokens();
  static const std::unordered_set<int64_t>& punctuationTokenSet();
  static const std::set<std::string>& sentenceFinalPunctuation();

  // ceil(samples / 1280).
  static int64_t calculateEncoderFrames(int64_t samples);
  // rate × 0.3, truncated.
  static int64_t minimumRequiredSamples(int64_t sampleRate);
  // Ids whose piece, without a leading mark or space, ends a sentence.
  static std::unordered_set<int64_t> punctuationTokenIds(const ParakeetVocabulary& vocabulary);
};

// The text with every word-start mark "▁" replaced (by a space in token texts, by nothing when
// a piece's letters are looked at).
std::string replacingWordBoundaryMarks(std::string_view text, std::string_view replacement);

}  // namespace sonveil
