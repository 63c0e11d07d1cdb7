#include <gtest/gtest.h>

#include "sonveil/asr/vocabulary/ctc_tokenizer.h"
#include "sonveil/asr/vocabulary/testing/ctc_test_models.h"
#include "unified_engine_support.h"

namespace sonveil {
namespace {

namespace fs = std::filesystem;
using testing::FrameToken;
const std::string kMark = "\u2581";

// The offline engine hears "we kallo way today"; the CTC models hear "Calloway" where "kallo
// way" was said (frames 25 to 34, 2.0 to 2.8 s).
class UnifiedOfflineBoosting : public ::testing::Test {
 protected:
  UnifiedOfflineBoosting() {
    fixture_ = testing::letterTokenizer({kMark + " c", "c a"});
    testing::writeTokenizerFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m), fixture_);
    testing::SyntheticCtcOptions options;
    options.vocabularySize = width();
    testing::writeSyntheticCtcModels(root_.path() / "ctc", options);

    testing::UnifiedOfflineFolderOptions folder;
    folder.pieces = {{0, kMark + "we"}, {1, kMark + "kal"}, {2, "lo"}, {3, kMark + "way"}, {4, kMark + "today"}};
    testing::writeUnifiedOfflineFolder(root_.path() / "unified", folder);
    engine_.loadModels(root_.path() / "unified");
  }

  int64_t width() const { return static_cast<int64_t>(testing::vocabularyOf(fixture_).size()) + 1; }

  CtcModels ctcModels() const {
    return testing::loadSyntheticCtcModels(root_.path() / "ctc", testing::vocabularyOf(fixture_));
  }

  // The tones of the Unified script over CTC logits spelling `spoken` from frame 25.
  std::vector<float> audio(const std::string& spoken) const {
    const int64_t blank = width() - 1;
    std::vector<std::vector<float>> logits(60, std::vector<float>(static_cast<std::size_t>(width()), 0.0f));
    for (auto& frame : logits) frame[static_cast<std::size_t>(blank)] = 30.0f;
    if (!spoken.empty()) {
      const auto tokens = CtcTokenizer::load(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m))->encode(spoken);
      std::size_t frame = 25;
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0 && tokens[i] == tokens[i - 1]) ++frame;
        logits[frame][static_cast<std::size_t>(blank)] = 0.0f;
        logits[frame][static_cast<std::size_t>(tokens[i])] = 30.0f;
        ++frame;
      }
    }
    std::vector<float> samples = testing::samplesForLogits(logits, 60 * 1280);
    const auto tones = testing::unifiedToneAudio({{6, 0}, {25, 1}, {27, 2}, {30, 3}, {44, 4}}, 60 * 1280, false);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += tones[i];
    return samples;
  }

  testing::TempDir root_;
  testing::ScopedEnv data_{"XDG_DATA_HOME", root_.path().string()};
  testing::TokenizerFixture fixture_;
  UnifiedAsrManager engine_;
};

TEST_F(UnifiedOfflineBoosting, CorrectsTheTextAndKeepsTheTimings) {
  const auto samples = audio("Calloway");
  const auto plain = engine_.transcribeWithTimings(samples);
  EXPECT_EQ(plain.text, "we kallo way today");
  ASSERT_EQ(plain.tokenTimings.size(), 5u);

  testing::LogCapture log("UnifiedOffline");
  engine_.configureVocabularyBoosting(CustomVocabularyContext{{CustomVocabularyTerm("Calloway")}}, ctcModels());
  EXPECT_EQ(log.messages(platform::LogType::info),
            (std::vector<std::string>{"Vocabulary boosting configured with 1 terms"}));
  const auto boosted = engine_.transcribeWithTimings(samples);
  EXPECT_EQ(boosted.text, "we Calloway today");
  EXPECT_EQ(boosted.tokenTimings, plain.tokenTimings);
  EXPECT_EQ(engine_.transcribe(samples), "we Calloway today");
  engine_.appendAudio(testing::bufferOf(samples));
  EXPECT_EQ(engine_.finish(), "we Calloway today");

  // A session that cannot be built leaves the earlier one.
  fs::remove(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m) / "tokenizer.json");
  EXPECT_ANY_THROW(
      engine_.configureVocabularyBoosting(CustomVocabularyContext{{CustomVocabularyTerm("Zebra")}}, ctcModels()));
  EXPECT_EQ(engine_.transcribe(samples), "we Calloway today");
}

TEST_F(UnifiedOfflineBoosting, ASessionWithNothingToReportLeavesTheText) {
  engine_.configureVocabularyBoosting(CustomVocabularyContext{{CustomVocabularyTerm("Zebra")}}, ctcModels());
  const auto samples = audio("");
  EXPECT_EQ(engine_.transcribe(samples), "we kallo way today");
  EXPECT_EQ(engine_.transcribeWithTimings(samples).text, "we kallo way today");
  EXPECT_EQ(engine_.transcribe(std::vector<float>{}), "");
}

}  // namespace
}  // namespace sonveil
