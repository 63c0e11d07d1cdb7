#include <gtest/gtest.h>

#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"

namespace sonveil {
namespace {
namespace keyword_detections_test {

using Ids = std::vector<int64_t>;
constexpr int64_t kBlank = 8;

CustomVocabularyTerm termWith(const std::string& text, std::optional<Ids> ctcTokenIds,
                              std::optional<Ids> tokenIds = std::nullopt) {
  return CustomVocabularyTerm(text, std::nullopt, std::nullopt, std::move(tokenIds), std::move(ctcTokenIds));
}

CtcLogProbs constant(size_t T, float value) { return CtcLogProbs(T, std::vector<float>(9, value)); }

const CtcKeywordSpotter& spotter() {
  static const CtcKeywordSpotter instance(CtcModels{}, kBlank);
  return instance;
}

TEST(KeywordDetections, ThresholdsRelaxWithTheTokenCount) {
  // Over a constant matrix every term scores that constant, whatever its length.
  struct Case {
    float value;
    std::optional<float> minScore;
    std::vector<bool> detected;  // for 2, 3, 5 and 8 tokens
  };
  const std::vector<Case> cases = {
      {-9.5f, -10.0f, {true, true, true, true}},    {-10.5f, -10.0f, {false, false, true, true}},
      {-12.5f, -10.0f, {false, false, false, true}}, {-15.5f, -10.0f, {false, false, false, false}},
      {-14.5f, std::nullopt, {true, true, true, true}}, {-15.5f, std::nullopt, {false, false, false, false}},
  };
  const std::vector<Ids> tokens = {{0, 1}, {0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7}};
  for (const auto& c : cases) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      CustomVocabularyContext vocabulary{{termWith("term", tokens[i])}};
      const auto result = spotter().spotKeywordsFromLogProbs(constant(20, c.value), 0.08, vocabulary, c.minScore);
      EXPECT_EQ(!result.detections.empty(), c.detected[i])
          << c.value << " with " << tokens[i].size() << " tokens, min " << c.minScore.value_or(0);
    }
  }
}

TEST(KeywordDetections, WhichTermsAreSearched) {
  CustomVocabularyContext vocabulary{{termWith("abc", Ids{0}), termWith("abcd", Ids{0}),
                                      termWith("empty", Ids{}, Ids{0}), termWith("fallback", std::nullopt, Ids{1}),
                                      termWith("none", std::nullopt), termWith("again", Ids{0})}};
  vocabulary.minTermLength = 4;
  const auto result = spotter().spotKeywordsFromLogProbs(constant(6, -1.0f), 0.08, vocabulary, -10.0f);
  std::vector<std::string> texts;
  for (const auto& d : result.detections) texts.push_back(d.term.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"abcd", "fallback", "again"}));
  EXPECT_EQ(result.detections[1].term, vocabulary.terms[3]);
  EXPECT_EQ(result.totalFrames, 6);
  EXPECT_EQ(result.logProbs.size(), 6u);
  EXPECT_EQ(result.frameDuration, 0.08);
}

TEST(KeywordDetections, FramesBecomeTimes) {
  CtcLogProbs m = constant(30, -10.0f);
  for (auto& f : m) f[kBlank] = -1.0f;
  for (int t = 10; t <= 13; ++t) m[t][0] = 0.0f;
  const CustomVocabularyContext vocabulary{{termWith("word", Ids{0})}};
  const auto result = spotter().spotKeywordsFromLogProbs(m, 0.08, vocabulary, -5.0f);
  ASSERT_EQ(result.detections.size(), 1u);
  const auto& d = result.detections[0];
  EXPECT_EQ(d.startFrame, 10);
  EXPECT_EQ(d.endFrame, 14);
  EXPECT_EQ(d.totalFrames, 30);
  EXPECT_EQ(d.score, 0.0f);
  EXPECT_EQ(d.startTime, 10 * 0.08);
  EXPECT_EQ(d.endTime, 14 * 0.08);

  const auto empty = spotter().spotKeywordsFromLogProbs({}, 0.08, vocabulary, -5.0f);
  EXPECT_TRUE(empty.detections.empty());
  EXPECT_EQ(empty.frameDuration, 0.0);
  EXPECT_EQ(empty.totalFrames, 0);
}

}  // namespace keyword_detections_test
}  // namespace
}  // namespace sonveil
