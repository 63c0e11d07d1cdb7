#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/ctc/arpa_language_model.h"
#include "sonveil/asr/ctc/ctc_models.h"

namespace sonveil {

// One hypothesis of the CTC prefix beam search.
struct CtcBeam {
  std::vector<int64_t> prefix;
  float pBlank = 0;
  float pNonBlank = 0;
  float lmScore = 0;
  std::vector<std::string> wordPieces;  // the word being spelled, without its leading "▁"
  std::optional<std::string> prevWord;

  float totalAcoustic() const;
  float total() const { return totalAcoustic() + lmScore; }
  std::optional<int64_t> lastToken() const {
    return prefix.empty() ? std::nullopt : std::optional<int64_t>(prefix.back());
  }
};

// log(e^a + e^b) in single precision, exact when either side is -infinity.
float logAddExp(float a, float b);

// The pieces of the ids joined ("▁" read as a space), trimmed of spaces and tabs; unknown ids
// are dropped.
std::string decodeCtcTokenIds(const std::vector<int64_t>& ids, const CtcVocabulary& vocabulary);

// The best token of every frame, repeats collapsed and blanks dropped.
std::string ctcGreedyDecode(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, int64_t blankId);
// The same over a contiguous Float32 [batch, frames, vocabulary] array (first batch entry);
// ASRError::processingFailed for any other array.
std::string ctcGreedyDecode(const coreml::MLMultiArray& logProbs, const CtcVocabulary& vocabulary, int64_t blankId);

// Prefix beam search with an optional word language model applied at word boundaries. Ties in
// the beam keep the order in which hypotheses were made, so results repeat exactly.
std::string ctcBeamSearch(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, const ARPALanguageModel* lm,
                          int64_t beamWidth, float lmWeight, float wordBonus, int64_t blankId,
                          int64_t tokenCandidates);
// The hypotheses left at the end (after the last word's language-model step), best first.
std::vector<CtcBeam> ctcBeamSearchHypotheses(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary,
                                             const ARPALanguageModel* lm, int64_t beamWidth, float lmWeight,
                                             float wordBonus, int64_t blankId, int64_t tokenCandidates);
std::string ctcBeamSearch(const coreml::MLMultiArray& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, int64_t beamWidth, float lmWeight, float wordBonus,
                          int64_t blankId, int64_t tokenCandidates);

}  // namespace sonveil
