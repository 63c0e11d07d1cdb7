// Window texts rescored against a vocabulary, with synthetic CTC models beside the recognizer.
#include "sliding_window_support.h"
#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/asr/vocabulary/testing/ctc_test_models.h"

namespace sonveil {
namespace {

const std::string kMark = "\u2581";

// The recognizer hears "we kallo way today ... we way" (one label per frame, from the frame's mean
// level) while the CTC models hear "Calloway" spelled where "kallo way" is (from each frame's
// first samples). Windows of 1.6 + 9.6 + 1.6 s: [0, 11.2 s) while streaming, [4.8, 16 s) at the end.
class SlidingWindowVocabulary : public ::testing::Test {
 protected:
  static constexpr int64_t kFrames = 200;

  SlidingWindowVocabulary() {
    tokenizer_ = testing::letterTokenizer({kMark + " c", "c a"});
    testing::writeTokenizerFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m), tokenizer_);
    testing::writeSyntheticCtcModels(root_.path() / "ctc", {.vocabularySize = width()});
  }

  int64_t width() const { return static_cast<int64_t>(testing::vocabularyOf(tokenizer_).size()) + 1; }

  static ParakeetVocabulary words() {
    return {{1, kMark + "we"}, {2, kMark + "kal"}, {3, "lo"}, {4, kMark + "way"}, {5, kMark + "today"}};
  }

  std::vector<float> audio() const {
    const std::vector<testing::FrameWord> heard{{6, 1}, {25, 2}, {27, 3}, {30, 4}, {44, 5}, {150, 1}, {170, 4}};
    const auto V = static_cast<size_t>(width());
    std::vector<std::vector<float>> logits(kFrames, std::vector<float>(V, 0.0f));
    for (auto& frame : logits) frame[V - 1] = 30.0f;
    const auto tokens = CtcTokenizer::load(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m))->encode("Calloway");
    for (size_t i = 0, frame = 25; i < tokens.size(); ++i, ++frame) {
      if (i > 0 && tokens[i] == tokens[i - 1]) ++frame;
      logits[frame][V - 1] = 0.0f;
      logits[frame][static_cast<size_t>(tokens[i])] = 30.0f;
    }
    std::vector<float> levels(kFrames, 0.0f);
    for (const auto& w : heard) levels[static_cast<size_t>(w.frame)] = static_cast<float>(w.token) / 1000.0f;
    // The rest of each frame brings its mean to the recognizer's level.
    std::vector<float> samples = testing::samplesForLogits(logits, kFrames * 1280);
    for (size_t f = 0; f < kFrames; ++f) {
      float sum = 0;
      for (float value : logits[f]) sum += value;
      const float fill = (levels[f] * 1280.0f - sum) / static_cast<float>(1280 - V);
      std::fill(samples.begin() + static_cast<std::ptrdiff_t>(f * 1280 + V),
                samples.begin() + static_cast<std::ptrdiff_t>((f + 1) * 1280), fill);
    }
    return samples;
  }

  testing::TempDir root_;
  testing::ScopedEnv data_{"XDG_DATA_HOME", root_.path().string()};
  testing::TokenizerFixture tokenizer_;
};

TEST_F(SlidingWindowVocabulary, WindowTextsAreRescored) {
  testing::Recognizer recognizer(AsrModelVersion::v3, {.tokensFromAudio = true}, testing::chunkConfig(), words());
  testing::Engine engine = testing::loadedEngine(recognizer, testing::frameAlignedConfig());
  engine->configureVocabularyBoosting(CustomVocabularyContext{{CustomVocabularyTerm("Calloway")}},
                                      testing::loadSyntheticCtcModels(root_.path() / "ctc",
                                                                      testing::vocabularyOf(tokenizer_)));
  engine->startStreaming();
  const auto updates = engine->transcriptionUpdates();
  testing::stream(*engine, audio());
  EXPECT_EQ(engine->finish(), "we Calloway today we way") << "the rescored transcripts, not the token stream";

  const auto received = testing::drain(updates);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text, "we Calloway today");
  EXPECT_TRUE(received[0].isConfirmed);
  EXPECT_EQ(received[0].ctcAppliedTerms, std::vector<std::string>{"Calloway"});
  ASSERT_TRUE(received[0].ctcDetectedTerms);
  EXPECT_NE(std::find(received[0].ctcDetectedTerms->begin(), received[0].ctcDetectedTerms->end(), "Calloway"),
            received[0].ctcDetectedTerms->end());
  // The timings still describe the decoded tokens.
  EXPECT_EQ(received[0].tokens(), (std::vector<std::string>{" we", " kal", "lo", " way", " today"}));
  // Nothing to replace in the last window: its own text, no applied terms.
  EXPECT_EQ(received[1].text, "we way");
  EXPECT_TRUE(received[1].ctcDetectedTerms);
  EXPECT_FALSE(received[1].ctcAppliedTerms);
  EXPECT_EQ(engine->stateForTesting().lastWindowRenderedLastWord, "way");
}

}  // namespace
}  // namespace sonveil
