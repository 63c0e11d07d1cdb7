#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"

namespace sonveil {

// Puts vocabulary terms into a finished transcript that has no token timings: CTC keyword
// spotting over the same audio finds the terms, and each one the text lacks either replaces its
// most similar run of words or, when allowed, is inserted where its detection lies in time.
// Immutable; boosts may run concurrently.
class CanaryKeywordBooster {
 public:
  struct Result {
    std::string text;
    std::vector<std::string> detected;  // ascending
    std::vector<std::string> applied;  // in the order they went into the text
    bool operator==(const Result&) const = default;
  };

  CanaryKeywordBooster(CtcKeywordSpotter spotter, std::shared_ptr<const CtcTokenizer> tokenizer, float minScore,
                       float minSimilarity, float maxSimilarity, bool insertOnMiss, float insertScoreFloor);

  // The 110M CTC models (downloaded when missing), their tokenizer, blank id 1024 and a
  // similarity ceiling of 0.97.
  static CanaryKeywordBooster load(float minScore, float minSimilarity, bool insertOnMiss, float insertScoreFloor,
                                   const platform::CancellationToken& cancel = platform::CancellationToken());

  Result boost(const std::string& transcript, std::span<const float> audioSamples,
               const CustomVocabularyContext& vocabulary,
               const platform::CancellationToken& cancel = platform::CancellationToken()) const;

  // Every term without CTC ids gets the tokenizer's encoding of its text.
  CustomVocabularyContext tokenized(const CustomVocabularyContext& vocabulary) const;
  // Lower-cased, characters with the Unicode punctuation property dropped.
  static std::string normalize(std::string_view text);

  const CtcKeywordSpotter& spotter() const { return spotter_; }
  float minScore() const { return minScore_; }
  float minSimilarity() const { return minSimilarity_; }
  float maxSimilarity() const { return maxSimilarity_; }
  bool insertOnMiss() const { return insertOnMiss_; }
  float insertScoreFloor() const { return insertScoreFloor_; }

 private:
  struct Candidate {
    CustomVocabularyTerm term;
    float score;
    double startTime;
  };
  // Whether the candidate went into `words`.
  bool apply(const Candidate& candidate, std::vector<std::string>& words, double duration) const;

  CtcKeywordSpotter spotter_;
  std::shared_ptr<const CtcTokenizer> tokenizer_;
  float minScore_;
  float minSimilarity_;
  float maxSimilarity_;
  bool insertOnMiss_;
  float insertScoreFloor_;
};

}  // namespace sonveil
