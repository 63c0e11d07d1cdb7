#pragma once

// A rescorer over the letter tokenizer of the CTC test fixtures (no models: its passes take
// log-probabilities made by hand), and helpers that spell token sequences into a matrix.
//
// Ids: "<unk>" 0, "▁" 1, a..z 2..27, "▁a".."▁z" 28..53, then "ca" 54; the blank is 55.

#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace sonveil::testing {

inline constexpr int64_t kLetterBlank = 55;
inline constexpr int64_t kLetterWidth = 56;

inline int64_t letter(char c) { return 2 + (c - 'a'); }
inline int64_t markedLetter(char c) { return 28 + (c - 'a'); }

class RescorerFixture {
 public:
  RescorerFixture() { writeTokenizerFile(dir_.path(), letterTokenizer({"\xE2\x96\x81 c", "c a"})); }

  const std::filesystem::path& tokenizerDirectory() const { return dir_.path(); }
  std::shared_ptr<const CtcTokenizer> tokenizer() const { return CtcTokenizer::load(dir_.path()); }

  VocabularyRescorer rescorer(std::vector<CustomVocabularyTerm> terms = {},
                              VocabularyRescorer::Config config = VocabularyRescorer::Config{},
                              int64_t minTermLength = 3) const {
    CustomVocabularyContext vocabulary{std::move(terms)};
    vocabulary.minTermLength = minTermLength;
    return VocabularyRescorer::create(CtcKeywordSpotter(CtcModels{}, kLetterBlank), std::move(vocabulary), config,
                                      dir_.path());
  }

  // A term with the CTC ids of its text.
  CustomVocabularyTerm term(const std::string& text, std::optional<std::vector<std::string>> aliases = std::nullopt,
                            std::optional<float> minSimilarity = std::nullopt) const {
    return CustomVocabularyTerm(text, std::nullopt, std::move(aliases), std::nullopt, tokenizer()->encode(text),
                                minSimilarity);
  }

 private:
  platform::testing::TempDir dir_{"rescorer"};
};

// T frames: every token at `token`, the blank at `blank`.
inline CtcLogProbs backgroundFrames(size_t T, float token = -20.0f, float blank = -0.05f) {
  std::vector<float> frame(kLetterWidth, token);
  frame[kLetterBlank] = blank;
  return CtcLogProbs(T, frame);
}

// Writes the tokens from `frame` on, one frame each at `score` (a blank frame between equal
// neighbours); returns the frame after the last one written.
inline size_t spell(CtcLogProbs& m, size_t frame, const std::vector<int64_t>& tokens, float score = -0.05f) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0 && tokens[i] == tokens[i - 1]) ++frame;  // the background blank separates them
    m[frame][static_cast<size_t>(tokens[i])] = score;
    m[frame][kLetterBlank] = -20.0f;
    ++frame;
  }
  return frame;
}

inline VocabularyRescorer::WordTiming word(const std::string& text, double start, double end,
                                           std::optional<IndexRange> tokens = std::nullopt) {
  return {text, start, end, tokens};
}

}  // namespace sonveil::testing
