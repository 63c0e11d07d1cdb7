#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "sonveil/asr/ctc/ctc_models.h"
#include "sonveil/asr/vocabulary/ctc_dp_algorithm.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// CTC log-probabilities of 16 kHz audio (15 s windows; longer audio in chunks overlapping by
// 2 s, averaged in the probability domain) and the vocabulary terms spotted in them. An
// immutable value; calls may run concurrently over the shared models.
class CtcKeywordSpotter {
 public:
  struct KeywordDetection {
    CustomVocabularyTerm term;
    float score = 0;
    int64_t totalFrames = 0;
    int64_t startFrame = 0;
    int64_t endFrame = 0;
    double startTime = 0;
    double endTime = 0;
    bool operator==(const KeywordDetection&) const = default;
  };

  struct SpotKeywordsResult {
    std::vector<KeywordDetection> detections;
    CtcLogProbs logProbs;
    double frameDuration = 0;
    int64_t totalFrames = 0;
  };

  struct CtcLogProbResult {
    CtcLogProbs logProbs;
    double frameDuration = 0;
    int64_t totalFrames = 0;
    int64_t audioSamplesUsed = 0;
  };

  CtcKeywordSpotter(CtcModels models, int64_t blankId);

  int64_t blankId() const { return blankId_; }
  const CtcModels& models() const { return models_; }

  static constexpr int64_t sampleRate = 16000;
  static constexpr int64_t maxModelSamples = 240000;
  static constexpr int64_t chunkOverlapSamples = 32000;
  static constexpr bool debugMode = false;
  float temperature() const { return temperature_; }
  float blankBias() const { return blankBias_; }

  // Log-probabilities of the audio (none for no samples) and the terms spotted in them.
  // Throws the model errors and ASRError::processingFailed.
  SpotKeywordsResult spotKeywordsWithLogProbs(std::span<const float> audioSamples,
                                              const CustomVocabularyContext& customVocabulary,
                                              std::optional<float> minScore = std::nullopt,
                                              const platform::CancellationToken& cancel = {}) const;
  // The terms spotted in log-probabilities computed earlier. Never fails.
  SpotKeywordsResult spotKeywordsFromLogProbs(const CtcLogProbs& logProbs, double frameDuration,
                                              const CustomVocabularyContext& customVocabulary,
                                              std::optional<float> minScore = std::nullopt) const;

  // The detections of spotKeywordsFromLogProbs alone, without a copy of the matrix.
  std::vector<KeywordDetection> search(const CtcLogProbs& logProbs, double frameDuration,
                                       const CustomVocabularyContext& customVocabulary,
                                       std::optional<float> minScore) const;

  // One window: the first 240,000 samples.
  CtcLogProbResult computeWithStagedModels(std::span<const float> audioSamples) const;
  // Any length, chunk by chunk.
  CtcLogProbResult computeLogProbsChunked(std::span<const float> audioSamples,
                                          const platform::CancellationToken& cancel = {}) const;

  // The model's "audio" input filled with the first samples; the number written.
  std::pair<coreml::MLMultiArrayPtr, int64_t> prepareAudioArray(std::span<const float> audioSamples) const;
  // Frames of log-probabilities from a [1, T, V] or [1, V, 1, T] head output.
  static CtcLogProbs makeLogProbs(const coreml::MLMultiArray& head, float temperature, float blankBias,
                                  int64_t blankId);
  // The frames that cover real samples of a padded window (at least one).
  static CtcLogProbs trimLogProbs(CtcLogProbs logProbs, int64_t audioSampleCount);
  static std::vector<float> logSoftmax(const std::vector<float>& scores, float temperature);
  static CtcLogProbs applyLogSoftmax(const CtcLogProbs& rawLogits, int64_t blankId, float temperature,
                                     float blankBias);
  // The log of the mean of two frames' probabilities, entry by entry.
  static std::vector<float> averageInProbabilityDomain(const std::vector<float>& a, const std::vector<float>& b);

 private:
  AppLogger logger_;
  CtcModels models_;
  int64_t blankId_;
  float temperature_;
  float blankBias_;
};

}  // namespace sonveil
