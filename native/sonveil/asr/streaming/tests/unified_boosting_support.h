#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "unified_engine_support.h"

namespace sonveil::testing {

// Synthetic CTC models (letter tokenizer) in a private data home, and audio that the Unified
// tone encoders and the CTC models hear differently: the Unified script "we kal lo way today"
// and, for the CTC models, a spelled text at a frame.
class UnifiedBoostingTest : public ::testing::Test {
 protected:
  static inline const std::string kMark = "\u2581";

  UnifiedBoostingTest() {
    fixture_ = letterTokenizer({kMark + " c", "c a"});
    writeTokenizerFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m), fixture_);
    SyntheticCtcOptions options;
    options.vocabularySize = width();
    writeSyntheticCtcModels(root_.path() / "ctc", options);
  }

  // Ids 0-4: "▁we", "▁kal", "lo", "▁way", "▁today".
  static std::map<int64_t, std::string> wordPieces() {
    return {{0, kMark + "we"}, {1, kMark + "kal"}, {2, "lo"}, {3, kMark + "way"}, {4, kMark + "today"}};
  }
  // "we kallo way today" from frame `at` (2.0 s later "kallo way" is where CTC hears a term).
  static std::vector<FrameToken> sentence(int64_t at = 0) {
    return {{at + 6, 0}, {at + 25, 1}, {at + 27, 2}, {at + 30, 3}, {at + 44, 4}};
  }

  int64_t width() const { return static_cast<int64_t>(vocabularyOf(fixture_).size()) + 1; }

  CtcModels ctcModels() const { return loadSyntheticCtcModels(root_.path() / "ctc", vocabularyOf(fixture_)); }

  CustomVocabularyContext vocabulary(const std::string& term) const {
    return CustomVocabularyContext{{CustomVocabularyTerm(term)}};
  }

  // `frames` frames: the tones of `script` over CTC logits spelling each text from its frame.
  std::vector<float> audio(int64_t frames, const std::vector<FrameToken>& script,
                           const std::vector<std::pair<std::size_t, std::string>>& spoken) const {
    const auto blank = static_cast<std::size_t>(width() - 1);
    std::vector<std::vector<float>> logits(static_cast<std::size_t>(frames),
                                           std::vector<float>(static_cast<std::size_t>(width()), 0.0f));
    for (auto& frame : logits) frame[blank] = 30.0f;
    const auto tokenizer = CtcTokenizer::load(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m));
    for (const auto& [at, text] : spoken) {
      if (text.empty()) continue;
      const auto tokens = tokenizer->encode(text);
      std::size_t frame = at;
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0 && tokens[i] == tokens[i - 1]) ++frame;
        logits[frame][blank] = 0.0f;
        logits[frame][static_cast<std::size_t>(tokens[i])] = 30.0f;
        ++frame;
      }
    }
    std::vector<float> samples = samplesForLogits(logits, frames * 1280);
    const auto tones = unifiedToneAudio(script, frames * 1280, false);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += tones[i];
    return samples;
  }

  TempDir root_;
  ScopedEnv data_{"XDG_DATA_HOME", root_.path().string()};
  TokenizerFixture fixture_;
};

}  // namespace sonveil::testing
