#include <gtest/gtest.h>

#include "unified_boosting_support.h"

namespace sonveil {
namespace {
namespace unified_offline_vocabulary_test {

namespace fs = std::filesystem;

// The offline engine hears "we kallo way today"; the CTC models hear "Calloway" where "kallo
// way" was said (frames 25 to 34, 2.0 to 2.8 s).
class UnifiedOfflineBoosting : public testing::UnifiedBoostingTest {
 protected:
  UnifiedOfflineBoosting() {
    testing::UnifiedOfflineFolderOptions folder;
    folder.pieces = wordPieces();
    testing::writeUnifiedOfflineFolder(root_.path() / "unified", folder);
    engine_.loadModels(root_.path() / "unified");
  }

  std::vector<float> audio(const std::string& spoken) const {
    return UnifiedBoostingTest::audio(60, sentence(), {{25, spoken}});
  }

  UnifiedAsrManager engine_;
};

TEST_F(UnifiedOfflineBoosting, CorrectsTheTextAndKeepsTheTimings) {
  const auto samples = audio("Calloway");
  const auto plain = engine_.transcribeWithTimings(samples);
  EXPECT_EQ(plain.text, "we kallo way today");
  ASSERT_EQ(plain.tokenTimings.size(), 5u);

  testing::LogCapture log("UnifiedOffline");
  engine_.configureVocabularyBoosting(vocabulary("Calloway"), ctcModels());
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
      engine_.configureVocabularyBoosting(vocabulary("Zebra"), ctcModels()));
  EXPECT_EQ(engine_.transcribe(samples), "we Calloway today");
}

TEST_F(UnifiedOfflineBoosting, ASessionWithNothingToReportLeavesTheText) {
  engine_.configureVocabularyBoosting(vocabulary("Zebra"), ctcModels());
  const auto samples = audio("");
  EXPECT_EQ(engine_.transcribe(samples), "we kallo way today");
  EXPECT_EQ(engine_.transcribeWithTimings(samples).text, "we kallo way today");
  EXPECT_EQ(engine_.transcribe(std::vector<float>{}), "");
}

}  // namespace unified_offline_vocabulary_test
}  // namespace
}  // namespace sonveil
