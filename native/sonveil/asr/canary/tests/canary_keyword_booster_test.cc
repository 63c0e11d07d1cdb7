#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/asr/canary/canary_keyword_booster.h"
#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace sonveil {
namespace {
namespace canary_keyword_booster_test {

using platform::testing::TempDir;
using Result = CanaryKeywordBooster::Result;

constexpr int64_t kBlank = 54;  // after the letter tokenizer's 54 pieces

TEST(CanaryKeywordBoosterTest, NormalizeDropsPunctuationOnly) {
  EXPECT_EQ(CanaryKeywordBooster::normalize("Cat's, \u00ABDOG\u00BB! a+b=\u20AC5 \u00C9t\u00E9"), "cats dog a+b=\u20AC5 \u00E9t\u00E9");
}

// The spotter over the synthetic CTC model: every frame is blank unless a term is said there,
// one frame per token.
class CanaryBoostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir("canary-boost");
    const auto fixture = testing::letterTokenizer();
    testing::writeSyntheticCtcModels(folder_->path(), {.vocabularySize = kBlank + 1});
    testing::writeTokenizerFile(folder_->path(), fixture);
    models_ = new CtcModels(testing::loadSyntheticCtcModels(folder_->path(), testing::vocabularyOf(fixture)));
    tokenizer_ = new std::shared_ptr<const CtcTokenizer>(CtcTokenizer::load(folder_->path()));
  }
  static void TearDownTestSuite() {
    delete tokenizer_;
    delete models_;
    delete folder_;
  }

  static CanaryKeywordBooster booster(float minSimilarity = 0.6f, bool insertOnMiss = false,
                                      float maxSimilarity = 0.97f) {
    return CanaryKeywordBooster(CtcKeywordSpotter(*models_, kBlank), *tokenizer_, -3.0f, minSimilarity, maxSimilarity,
                                insertOnMiss, -3.0f);
  }

  // Audio in which each text is said from its frame on (188 frames of about 80 ms).
  static std::vector<float> saying(const std::vector<std::pair<std::string, int>>& spoken) {
    std::vector<std::vector<float>> frames(188, std::vector<float>(kBlank + 1, -20.0f));
    for (auto& frame : frames) frame[kBlank] = 0.0f;
    for (const auto& [text, first] : spoken) {
      int t = first;
      for (int64_t id : (*tokenizer_)->encode(text)) {
        frames[static_cast<std::size_t>(t)][kBlank] = -20.0f;
        frames[static_cast<std::size_t>(t)][static_cast<std::size_t>(id)] = 0.0f;
        ++t;
      }
    }
    return testing::samplesForLogits(frames, 240000);
  }

  static CustomVocabularyContext terms(const std::vector<std::string>& texts) {
    CustomVocabularyContext vocabulary;
    for (const auto& text : texts) vocabulary.terms.emplace_back(text);
    return vocabulary;
  }

  static TempDir* folder_;
  static CtcModels* models_;
  static std::shared_ptr<const CtcTokenizer>* tokenizer_;
};
TempDir* CanaryBoostTest::folder_ = nullptr;
CtcModels* CanaryBoostTest::models_ = nullptr;
std::shared_ptr<const CtcTokenizer>* CanaryBoostTest::tokenizer_ = nullptr;

TEST_F(CanaryBoostTest, NoDetectionLeavesTheTranscriptAsItIs) {
  const Result result = booster().boost(" the  cat sat ", saying({}), terms({"cat", "dog"}));
  EXPECT_EQ(result, (Result{" the  cat sat ", {}, {}}));
}

TEST_F(CanaryBoostTest, ContainedTermsAreDetectedButNotApplied) {
  const Result result = booster().boost(" the  Concatenated  list ", saying({{"cat", 40}}), terms({"cat", "dog"}));
  EXPECT_EQ(result, (Result{"the Concatenated list", {"cat"}, {}}));
}

TEST_F(CanaryBoostTest, TermsWithTheirOwnIdsAreSpottedWithThem) {
  CustomVocabularyContext vocabulary = terms({"dog"});
  // "cat"'s ids under the name "dog": the audio says "cat", so "dog" is found.
  vocabulary.terms[0] = vocabulary.terms[0].withCtcTokenIds((*tokenizer_)->encode("cat"), std::nullopt);
  const Result result = booster().boost("a dig barked", saying({{"cat", 40}}), vocabulary);
  EXPECT_EQ(result, (Result{"a dog barked", {"dog"}, {"dog"}}));
  EXPECT_EQ(booster().tokenized(vocabulary).terms[0].ctcTokenIds(), (*tokenizer_)->encode("cat"));
  EXPECT_EQ(booster().tokenized(terms({"dog"})).terms[0].ctcTokenIds(), (*tokenizer_)->encode("dog"));
}

TEST_F(CanaryBoostTest, LongerTermsGoFirst) {
  // "york" alone would replace "yolk" and leave "new york" contained; the two-word term comes
  // first and makes "york" contained instead.
  const Result result =
      booster().boost("i love new yolk city", saying({{"york", 20}, {"new york", 100}}), terms({"york", "new york"}));
  EXPECT_EQ(result, (Result{"i love new york city", {"new york", "york"}, {"new york"}}));
}

TEST_F(CanaryBoostTest, SimilarityBoundsDecideReplacement) {
  const float kat = VocabularyRescorer::stringSimilarity("kat", "cat");
  const auto audio = saying({{"cat", 40}});
  // At the floor: replaced.
  EXPECT_EQ(booster(kat).boost("a kat sat", audio, terms({"cat"})).text, "a cat sat");
  // At the ceiling: kept.
  EXPECT_EQ(booster(0.5f, false, kat).boost("a kat sat", audio, terms({"cat"})).text, "a kat sat");
  // "cat's" normalizes to "cats": similarity 1 is above 0.97, so no replacement.
  EXPECT_EQ(booster().boost("a cat's toy", saying({{"cats", 40}}), terms({"cats"})),
            (Result{"a cat's toy", {"cats"}, {}}));
}

TEST_F(CanaryBoostTest, InsertionFollowsTheDetectionTime) {
  const auto early = saying({{"zed", 0}});
  const auto late = saying({{"zed", 180}});
  EXPECT_EQ(booster(0.6f, true).boost("one two three", early, terms({"zed"})).text, "zed one two three");
  EXPECT_EQ(booster(0.6f, true).boost("one two three", late, terms({"zed"})).text, "one two three zed");
  EXPECT_EQ(booster(0.6f, true).boost("  ", late, terms({"zed"})), (Result{"", {"zed"}, {}}));
  EXPECT_EQ(booster(0.6f, false).boost("one two three", late, terms({"zed"})).text, "one two three");
}

TEST_F(CanaryBoostTest, LaterTermsSeeTheLongerText) {
  // "new york" goes in first at the start; "zed", half-way through the audio, then lands after
  // two of four words; "york" is contained by then.
  const Result result = booster(0.6f, true).boost("alpha beta", saying({{"new york", 0}, {"zed", 94}, {"york", 150}}),
                                                  terms({"zed", "york", "new york"}));
  EXPECT_EQ(result, (Result{"new york zed alpha beta", {"new york", "york", "zed"}, {"new york", "zed"}}));
}

}  // namespace canary_keyword_booster_test
}  // namespace
}  // namespace sonveil
