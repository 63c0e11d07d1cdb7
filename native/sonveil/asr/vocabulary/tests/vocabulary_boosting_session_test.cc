#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"
#include "sonveil/asr/vocabulary/tests/rescorer_fixture.h"

namespace sonveil {
namespace {
namespace vocabulary_boosting_session_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using R = VocabularyRescorer;
const std::string kMark = "\xE2\x96\x81";

bool contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Synthetic CTC models whose encoder reads its logits from the audio, in a private models
// directory whose 110M folder holds the letter tokenizer.
class BoostingSession : public ::testing::Test {
 protected:
  BoostingSession() : data_("XDG_DATA_HOME", root_.path().string()) {
    fixture_ = testing::letterTokenizer({kMark + " c", "c a"});
    testing::writeTokenizerFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m), fixture_);
  }

  CtcModels models(testing::SyntheticCtcOptions::Head head = testing::SyntheticCtcOptions::Head::raw) {
    testing::SyntheticCtcOptions options;
    options.vocabularySize = testing::kLetterWidth;
    options.head = head;
    const fs::path folder = root_.path() / ("models-" + std::to_string(count_++));
    testing::writeSyntheticCtcModels(folder, options);
    return testing::loadSyntheticCtcModels(folder, testing::vocabularyOf(fixture_));
  }

  std::vector<int64_t> encode(const std::string& text) const {
    return CtcTokenizer::load(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m))->encode(text);
  }

  // One 15 s window: the blank everywhere but where the token runs are spelled.
  static std::vector<float> audio(const std::vector<std::pair<size_t, std::vector<int64_t>>>& runs) {
    std::vector<std::vector<float>> logits(testing::kCtcFrames, std::vector<float>(testing::kLetterWidth, 0.0f));
    for (auto& frame : logits) frame[testing::kLetterBlank] = 30.0f;
    for (const auto& [start, tokens] : runs) {
      size_t frame = start;
      for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0 && tokens[i] == tokens[i - 1]) ++frame;
        logits[frame][testing::kLetterBlank] = 0.0f;
        logits[frame][static_cast<size_t>(tokens[i])] = 30.0f;
        ++frame;
      }
    }
    return testing::samplesForLogits(logits, testing::kCtcWindowSamples);
  }

  // "we kallo way today", with "kallo way" where frames 25 to 34 (2.0 to 2.7 s) lie.
  static std::vector<TokenTiming> timings() {
    return {{kMark + "we", 1, 0.5, 1.0, 1}, {kMark + "kal", 2, 2.0, 2.2, 1}, {"lo", 3, 2.2, 2.4, 1},
            {kMark + "way", 4, 2.4, 2.75, 1}, {kMark + "today", 5, 3.5, 4.0, 1}};
  }

  static CustomVocabularyTerm withIds(const std::string& text, std::vector<int64_t> ids) {
    return CustomVocabularyTerm(text, std::nullopt, std::nullopt, std::nullopt, std::move(ids));
  }

  platform::testing::TempDir root_{"boosting"};
  testing::ScopedEnv data_;
  testing::TokenizerFixture fixture_;
  int count_ = 0;
};

TEST_F(BoostingSession, ReplacesAMisspelledTerm) {
  testing::LogCapture log;
  const VocabularyBoostingSession session(CustomVocabularyContext{{CustomVocabularyTerm("Calloway")}}, models());
  EXPECT_EQ(session.vocabulary().terms[0].ctcTokenIds(), encode("Calloway"));
  EXPECT_TRUE(contains(log.lines("VocabBoosting"), "Tokenized 1 vocabulary term(s) with the CTC tokenizer"));
  log.clear();

  const auto output = session.rescore("we kallo way today", timings(), audio({{25, encode("Calloway")}}));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->text, "we Calloway today");
  EXPECT_TRUE(output->wasModified);
  EXPECT_EQ(output->detectedTerms, (std::vector<std::string>{"Calloway"}));
  ASSERT_EQ(output->replacements.size(), 1u);
  EXPECT_EQ(output->replacements[0].originalWord, "kallo way");
  EXPECT_EQ(log.lines("VocabBoosting"),
            (Lines{"Vocabulary rescoring applied 1 replacement(s)", "  'kallo way' \xE2\x86\x92 'Calloway'"}));
}

TEST_F(BoostingSession, DetectedTermsWithoutReplacement) {
  // Two spellings of one term (their ids differ): the one heard first names it. Both are
  // already in the transcript, so nothing is replaced.
  const VocabularyBoostingSession session(
      CustomVocabularyContext{{withIds("calloway", encode("calloway")), withIds("CALLOWAY", encode("zebra"))}},
      models());
  const std::string text = "we heard CALLOWAY and calloway";
  const std::vector<TokenTiming> tokens = {{kMark + "we", 1, 0.5, 0.8, 1},     {kMark + "heard", 2, 0.8, 1.5, 1},
                                           {kMark + "CALLOWAY", 3, 2.0, 2.5, 1},  {kMark + "and", 4, 3.0, 3.5, 1},
                                           {kMark + "calloway", 5, 9.5, 10.5, 1}};
  const auto output = session.rescore(text, tokens, audio({{25, encode("zebra")}, {120, encode("calloway")}}));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->text, text);
  EXPECT_FALSE(output->wasModified);
  EXPECT_TRUE(output->replacements.empty());
  EXPECT_EQ(output->detectedTerms, (std::vector<std::string>{"CALLOWAY"}));

  // Nothing heard and nothing replaced: nothing to report.
  EXPECT_EQ(session.rescore(text, tokens, audio({})), std::nullopt);
}

TEST_F(BoostingSession, FailuresAndEmptyInput) {
  const VocabularyBoostingSession broken(CustomVocabularyContext{{CustomVocabularyTerm("Calloway")}},
                                         models(testing::SyntheticCtcOptions::Head::none));
  testing::LogCapture log;
  const auto samples = audio({{25, encode("Calloway")}});
  EXPECT_EQ(broken.rescore("we kallo way today", {}, samples), std::nullopt);
  EXPECT_EQ(broken.rescore("we kallo way today", timings(), {}), std::nullopt);
  EXPECT_TRUE(log.entries().empty());  // the models did not run
  EXPECT_EQ(broken.rescore("we kallo way today", timings(), samples), std::nullopt);
  EXPECT_EQ(log.lines("VocabBoosting"),
            (Lines{"Vocabulary rescoring failed: ASR processing failed: Missing CTC head output from encoder model "
                   "(expected ctc_head_raw_output or ctc_head_output)"}));
}

TEST_F(BoostingSession, TermsAndTheirIds) {
  testing::LogCapture log;
  const VocabularyBoostingSession kept(CustomVocabularyContext{{withIds("Calloway", {7, 8, 9})}}, models());
  EXPECT_EQ(kept.vocabulary().terms[0].ctcTokenIds(), (std::vector<int64_t>{7, 8, 9}));
  EXPECT_TRUE(log.lines("VocabBoosting").empty());

  const VocabularyBoostingSession filled(
      CustomVocabularyContext{{withIds("Calloway", {}), withIds("Zebra", {5}),
                               CustomVocabularyTerm("Cab", 2.0f, std::vector<std::string>{"kab"},
                                                    std::vector<int64_t>{99}, std::nullopt, 0.7f)}},
      models());
  const auto& terms = filled.vocabulary().terms;
  EXPECT_EQ(terms[0].ctcTokenIds(), encode("Calloway"));
  EXPECT_EQ(terms[1].ctcTokenIds(), (std::vector<int64_t>{5}));
  EXPECT_EQ(terms[2], CustomVocabularyTerm("Cab", 2.0f, std::vector<std::string>{"kab"}, std::vector<int64_t>{99},
                                           encode("Cab"), 0.7f));
  EXPECT_TRUE(contains(log.lines("VocabBoosting"), "Tokenized 2 vocabulary term(s) with the CTC tokenizer"));

  log.clear();
  const VocabularyBoostingSession empty(CustomVocabularyContext{}, models());
  EXPECT_EQ(log.lines("VocabBoosting"),
            (Lines{"Vocabulary boosting configured with no usable terms; rescoring will be a no-op"}));
  EXPECT_EQ(empty.rescore("we kallo way today", timings(), audio({{25, encode("Calloway")}})), std::nullopt);

  fs::remove(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m) / "tokenizer.json");
  EXPECT_THROW(VocabularyBoostingSession(CustomVocabularyContext{{withIds("Calloway", {7})}}, models()),
               CtcTokenizer::Error);
}

TEST_F(BoostingSession, SimilarityFloorBySize) {
  const CtcModels set = models();
  auto floorFor = [&](size_t terms, float vocabularyFloor) {
    CustomVocabularyContext vocabulary;
    for (size_t i = 0; i < terms; ++i) vocabulary.terms.push_back(withIds("term" + std::to_string(i), {7}));
    vocabulary.minSimilarity = vocabularyFloor;
    const VocabularyBoostingSession session(vocabulary, set);
    EXPECT_EQ(session.vocabSizeConfig().cbw, 4.5f);
    return session.similarityFloor();
  };
  EXPECT_EQ(floorFor(10, 0.52f), 0.52f);
  EXPECT_EQ(floorFor(10, 0.3f), 0.5f);
  EXPECT_EQ(floorFor(11, 0.52f), 0.55f);
  EXPECT_EQ(floorFor(100, 0.52f), 0.55f);
  EXPECT_EQ(floorFor(101, 0.52f), 0.6f);
}

// Runs in a fresh process: the preset is read once per process.
void printItnConfigAfterChange(const char* name, const char* first, const char* second) {
  for (const char* variable : {"SONV_CBW_TAPER_PIVOT", "SONV_CBW_TAPER_EXP", "SONV_SPOTTER_MIN_SIM",
                               "SONV_SPOTTER_MIN_SIM_MULTI", "SONV_SPOTTER_RESCUE"}) {
    unsetenv(variable);
  }
  setenv(name, first, 1);
  const R::Config before = VocabularyBoostingSession::itnDefaultConfig();
  setenv(name, second, 1);
  const R::Config& c = VocabularyBoostingSession::itnDefaultConfig();
  std::fprintf(stderr, "pivot=%lld exp=%g sim=%g multi=%g rescue=%d unchanged=%d\n",
               static_cast<long long>(c.shortTermCbwTaperPivot), c.shortTermCbwTaperExponent,
               c.spotterRescueMinSimilarity, c.spotterRescueMultiWordMinSimilarity, c.spotterRescueEnabled,
               before == c && c.useAdaptiveThresholds && c.referenceTokenCount == 3);
  std::exit(0);
}

TEST(BoostingSessionItnConfig, ReadsTheEnvironmentOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(printItnConfigAfterChange("SONV_SPOTTER_MIN_SIM", "0.9", "0.1"), ::testing::ExitedWithCode(0),
              "pivot=1 exp=2 sim=0.3 multi=0.5 rescue=1 unchanged=1");
  EXPECT_EXIT(printItnConfigAfterChange("SONV_CBW_TAPER_PIVOT", "3", "4"), ::testing::ExitedWithCode(0),
              "pivot=3 exp=2 sim=0.3 multi=0.5 rescue=1 unchanged=1");
  EXPECT_EXIT(printItnConfigAfterChange("SONV_SPOTTER_RESCUE", "no", "yes"), ::testing::ExitedWithCode(0),
              "rescue=0 unchanged=1");
  EXPECT_EXIT(printItnConfigAfterChange("SONV_CBW_TAPER_EXP", "1.5", "3"), ::testing::ExitedWithCode(0),
              "pivot=1 exp=1.5 sim=0.3");
}

}  // namespace vocabulary_boosting_session_test
}  // namespace
}  // namespace sonveil
