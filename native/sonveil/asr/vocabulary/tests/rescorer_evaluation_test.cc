#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sonveil/asr/vocabulary/tests/rescorer_fixture.h"

namespace sonveil {
namespace {
namespace rescorer_evaluation_test {

using R = VocabularyRescorer;
using testing::letter;
using testing::markedLetter;
constexpr float kInf = std::numeric_limits<float>::infinity();

R::CTCMatchCandidate candidate(const std::string& phrase, const std::string& term, std::vector<int64_t> tokens,
                               double start, double end, int64_t spanLength = 1) {
  R::CTCMatchCandidate c;
  c.originalPhrase = phrase;
  c.vocabTerm = term;
  c.vocabTokens = std::move(tokens);
  c.similarity = 0.9f;
  c.spanLength = spanLength;
  for (int64_t i = 0; i < spanLength; ++i) c.spanIndices.push_back(i);
  c.spanStartTime = start;
  c.spanEndTime = end;
  return c;
}

class RescorerEvaluation : public ::testing::Test {
 protected:
  testing::RescorerFixture fixture_;
};

TEST_F(RescorerEvaluation, TheFrameWindowTruncatesAndClamps) {
  const auto rescorer = fixture_.rescorer();
  // The margin is 6 frames (6.25 truncated): 1.00-1.30 s searches frames 6..<22.
  struct Case {
    size_t frames;
    size_t tokenFrame;
    bool inside;
  };
  const std::vector<Case> cases = {{30, 5, false}, {30, 6, true}, {30, 21, true}, {30, 22, false}, {20, 19, true}};
  for (const auto& c : cases) {
    CtcLogProbs m = testing::backgroundFrames(c.frames, -10.0f);
    m[c.tokenFrame][static_cast<size_t>(letter('x'))] = -0.5f;
    const auto result = rescorer.evaluateCTCMatch(candidate("q", "x", {letter('x')}, 1.0, 1.3), m, 0.08, 3.0f, 0.5);
    ASSERT_TRUE(result.rawVocabularyCTCScore) << c.tokenFrame;
    EXPECT_EQ(*result.rawVocabularyCTCScore == -0.5f, c.inside) << c.tokenFrame << " of " << c.frames;
  }
}

TEST_F(RescorerEvaluation, ComparisonOutcomes) {
  const auto rescorer = fixture_.rescorer();
  // A one-frame window cannot hold the original phrase's tokens: its score is -infinity.
  CtcLogProbs m = testing::backgroundFrames(10, -10.0f);
  m[0][static_cast<size_t>(letter('x'))] = -1.0f;
  const auto c = candidate("Abcdef", "x", {letter('x')}, 0.0, 0.08);
  const auto won = rescorer.evaluateCTCMatch(c, m, 0.08, 0.0f, 0.0);
  EXPECT_TRUE(won.shouldReplace);
  EXPECT_TRUE(won.comparisonWasPerformed);
  EXPECT_EQ(won.originalScore, -kInf);
  EXPECT_EQ(won.rawOriginalCTCScore, std::nullopt);
  EXPECT_EQ(won.rawVocabularyCTCScore, -1.0f);
  EXPECT_EQ(won.effectiveBoost, 0.0f);
  EXPECT_EQ(won.reason, "CTC-vs-CTC: 'x'=-1.00 > 'Abcdef'=-inf");
  EXPECT_EQ(won.replacement, "X");

  // The same tokens on both sides with no boost: equal scores keep the original words.
  const auto tokens = fixture_.tokenizer()->encode("cab");
  const auto tie = rescorer.evaluateCTCMatch(candidate("CAB", "cab", tokens, 0.0, 0.8), testing::backgroundFrames(10, -1.0f),
                                             0.08, 0.0f, 0.0);
  EXPECT_TRUE(tie.comparisonWasPerformed);
  EXPECT_FALSE(tie.shouldReplace);
  EXPECT_EQ(tie.originalScore, tie.boostedVocabScore);
  EXPECT_EQ(tie.reason, "CTC-vs-CTC: 'cab'=-1.00 <= 'CAB'=-1.00");

  // The term out of reach: never replaces, however bad the original.
  const auto lost = rescorer.evaluateCTCMatch(candidate("ab cd", "x", {letter('x'), letter('x')}, 0.0, 0.0, 2),
                                              testing::backgroundFrames(10, -1.0f), 0.08, 100.0f, 0.0);
  EXPECT_FALSE(lost.shouldReplace);
  EXPECT_EQ(lost.boostedVocabScore, -kInf);
  EXPECT_EQ(lost.rawVocabularyCTCScore, std::nullopt);
  EXPECT_EQ(lost.reason, "CTC-vs-CTC (multi-word): 'x'=-inf <= 'ab cd'=-inf");
}

TEST_F(RescorerEvaluation, TheTermWithoutItsBoundaryMarkerCountsOnlyWhenStrictlyBetter) {
  // "cab" is ▁c a b with the marker and ca b without it; a taper pivot of 3 makes the
  // boost tell the two token counts apart (4.5 for three tokens, 2.0 for two).
  R::Config tapered;
  tapered.shortTermCbwTaperPivot = 3;
  const auto rescorer = fixture_.rescorer({}, tapered);
  const std::vector<int64_t> marked{markedLetter('c'), letter('a'), letter('b')};
  ASSERT_EQ(fixture_.tokenizer()->encode("cab"), marked);
  ASSERT_EQ(fixture_.tokenizer()->encodeWithoutBoundary("cab"), (std::vector<int64_t>{54, letter('b')}));

  const auto equal = rescorer.evaluateCTCMatch(candidate("kab", "cab", marked, 0.0, 0.8),
                                               testing::backgroundFrames(10, -1.0f, -1.0f), 0.08, 4.5f, 0.0);
  EXPECT_EQ(equal.rawVocabularyCTCScore, -1.0f);
  EXPECT_EQ(equal.effectiveBoost, 4.5f);

  CtcLogProbs better = testing::backgroundFrames(10, -1.0f, -1.0f);
  better[0][54] = -0.5f;
  const auto plain = rescorer.evaluateCTCMatch(candidate("kab", "cab", marked, 0.0, 0.8), better, 0.08, 4.5f, 0.0);
  EXPECT_EQ(plain.rawVocabularyCTCScore, -0.75f);
  EXPECT_NEAR(*plain.effectiveBoost, 2.0f, 1e-6);
  EXPECT_NEAR(plain.boostedVocabScore, 1.25f, 1e-6);
}

TEST_F(RescorerEvaluation, CasingRule) {
  const auto rescorer = fixture_.rescorer();
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Callo way", "calloway", "Calloway"},
      {"callo way", "calloway", "calloway"},
      {"Mc cloud", "McLeod", "McLeod"},
      {"CALLO", "eCalloway", "ECalloway"},
      {"  Xy", "\xC3\x9F" "ab", "SSab"},  // ß grows to SS
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
      {"1st", "first", "first"},
  };
  for (const auto& [phrase, term, expected] : cases) {
    const auto result = rescorer.evaluateCTCMatch(candidate(phrase, term, {letter('x')}, 0.0, 0.4),
                                                  testing::backgroundFrames(5), 0.08, 3.0f, 0.0);
    EXPECT_EQ(result.replacement, expected) << phrase << " / " << term;
  }
}

TEST(RescorerGuards, StopwordsAndLengthRatio) {
  EXPECT_EQ(R::stopwords().size(), 122u);
  EXPECT_EQ(R::multiWordStopwords().size(), 83u);
  for (const auto& word : R::multiWordStopwords()) EXPECT_TRUE(R::stopwords().count(word)) << word;
  EXPECT_FALSE(R::multiWordStopwords().count("go"));
  EXPECT_FALSE(R::multiWordStopwords().count("just"));

  using D = R::StopwordDecision;
  EXPECT_EQ(R::checkStopwordRules("the", 1, {}, "Theodore", 0.1f), (D{true, 0.1f}));
  EXPECT_EQ(R::checkStopwordRules("the", 1, {"calloway"}, "Calloway", 0.6f), (D{true, 0.6f}));
  EXPECT_EQ(R::checkStopwordRules("callo", 1, {}, "Calloway", 0.6f), (D{false, 0.6f}));
  EXPECT_EQ(R::checkStopwordRules("the", 2, {"the", "calloway"}, "Calloway", 0.6f), (D{false, 0.85f}));
  EXPECT_EQ(R::checkStopwordRules("the", 2, {"the", "calloway"}, "Calloway", 0.9f), (D{false, 0.9f}));
  EXPECT_EQ(R::checkStopwordRules("go", 2, {"go", "callo"}, "Calloway", 0.6f), (D{false, 0.6f}));
  EXPECT_EQ(R::checkStopwordRules("the", 0, {"the"}, "Calloway", 0.6f), (D{false, 0.6f}));

  EXPECT_EQ(R::checkLengthRatioRules("kub", "Kubrickson", 0.1f, 0.55f), 0.8f);
  EXPECT_EQ(R::checkLengthRatioRules("kub", "Kubrickson", 0.1f, 0.9f), 0.9f);
  EXPECT_EQ(R::checkLengthRatioRules("kubri", "Kubrickson", 0.1f, 0.55f), 0.55f);
  EXPECT_EQ(R::checkLengthRatioRules("kubr", "Kubr", 0.1f, 0.55f), 0.55f);  // ratio 1
  EXPECT_EQ(R::checkLengthRatioRules("kub", "", 0.1f, 0.55f), 0.55f);
}

TEST(RescorerReasons, Texts) {
  EXPECT_EQ(R::ctcComparisonReason("CTC-vs-CTC", "Calloway", -1.234f, "callo way", -5.0f, true),
            "CTC-vs-CTC: 'Calloway'=-1.23 > 'callo way'=-5.00");
  EXPECT_EQ(R::ctcComparisonReason("CTC-vs-CTC (multi-word)", "A", 2.5f, "b c", -kInf, false),
            "CTC-vs-CTC (multi-word): 'A'=2.50 <= 'b c'=-inf");
  EXPECT_EQ(R::nonNumericComparisonReason("Empty tokens for original phrase", false, false),
            "Empty tokens for original phrase");
  EXPECT_EQ(R::nonNumericComparisonReason("x: 'a'=1.00 > 'b'=-inf", true, true),
            "CTC comparison passed: one or more finite diagnostic scores were unavailable");
  EXPECT_EQ(R::nonNumericComparisonReason("x: 'a'=-inf <= 'b'=1.00", true, false),
            "CTC comparison rejected: one or more finite diagnostic scores were unavailable");
  EXPECT_EQ(R::nonNumericComparisonReason("x: 'a'=-inf <= 'b'=1.00", false, false),
            "CTC comparison unavailable: required finite score evidence was missing");
}

TEST(RescorerEvidence, TokenRangesOfSpans) {
  using testing::word;
  const std::vector<R::WordTiming> words = {word("a", 0, 1, IndexRange{0, 2}), word("b", 1, 2, IndexRange{2, 3}),
                                            word("c", 2, 3, std::nullopt), word("d", 3, 4, IndexRange{4, 5}),
                                            word("e", 4, 5, IndexRange{5, 6})};
  EXPECT_EQ(R::tokenRange({0, 1}, words), (IndexRange{0, 3}));
  EXPECT_EQ(R::tokenRange({3, 4}, words), (IndexRange{4, 6}));
  EXPECT_EQ(R::tokenRange({1}, words), (IndexRange{2, 3}));
  EXPECT_EQ(R::tokenRange({}, words), std::nullopt);
  EXPECT_EQ(R::tokenRange({0, 2}, words), std::nullopt);  // not consecutive
  EXPECT_EQ(R::tokenRange({1, 2}, words), std::nullopt);  // a word without a range
  EXPECT_EQ(R::tokenRange({4, 5}, words), std::nullopt);  // out of range
  EXPECT_EQ(R::tokenRange({-1, 0}, words), std::nullopt);
  const std::vector<R::WordTiming> gap = {word("a", 0, 1, IndexRange{0, 1}), word("b", 1, 2, IndexRange{2, 3})};
  EXPECT_EQ(R::tokenRange({0, 1}, gap), std::nullopt);
}

TEST(RescorerEvidence, RecordsInEvaluationOrder) {
  R::CandidateEvidenceCollector collector;
  collector.baseText = "the Callo way home";
  collector.baseWords = {"the", "Callo", "way", "home"};
  collector.alignedWordRanges = R::alignBaseWordsToUTF8Ranges(collector.baseText, collector.baseWords);

  R::CTCMatchCandidate span = candidate("Callo way", "Calloway", {1, 2}, 0.4, 0.9, 2);
  span.spanIndices = {1, 2};
  span.origin = R::CandidateOrigin::termCentricMultiWord;
  span.matchedAlias = "callo way";
  span.tokenRange = IndexRange{1, 3};
  R::CTCMatchResult passed{true, true, -5.0f, -1.0f, -4.0f, -5.0f, 3.0f, "Calloway", "CTC-vs-CTC: x > y"};
  R::CTCMatchResult rejected{false, true, -1.0f, -2.0f, -5.0f, -1.0f, 3.0f, "Calloway", "CTC-vs-CTC: x <= y"};
  R::CTCMatchResult noOriginal{true, true, -kInf, -1.0f, -4.0f, std::nullopt, 3.0f, "Calloway", "CTC-vs-CTC: x > y"};
  R::CTCMatchResult unavailable{false, false, -kInf, -4.0f, -4.0f, std::nullopt, std::nullopt, "Calloway",
                                "Empty tokens for original phrase"};

  EXPECT_EQ(R::recordCandidateEvidence(span, passed, nullptr), std::nullopt);
  EXPECT_EQ(R::recordCandidateEvidence(span, passed, &collector), 0);
  R::CTCMatchCandidate gapped = span;
  gapped.spanIndices = {1, 3};
  EXPECT_EQ(R::recordCandidateEvidence(gapped, rejected, &collector), 1);
  R::CTCMatchCandidate endless = span;
  endless.spanEndTime = std::numeric_limits<double>::infinity();
  EXPECT_EQ(R::recordCandidateEvidence(endless, noOriginal, &collector), 2);
  EXPECT_EQ(R::recordCandidateEvidence(span, unavailable, &collector), 3);
  ASSERT_EQ(collector.candidates.size(), 4u);

  const auto& first = collector.candidates[0];
  EXPECT_EQ(first.candidateID, 0);
  EXPECT_EQ(first.origin, R::CandidateOrigin::termCentricMultiWord);
  EXPECT_EQ(first.basePhrase, "Callo way");
  EXPECT_EQ(first.canonicalTerm, "Calloway");
  EXPECT_EQ(first.matchedAlias, "callo way");
  EXPECT_EQ(first.similarity, 0.9f);
  EXPECT_EQ(first.wordRange, (IndexRange{1, 3}));
  EXPECT_EQ(first.tokenRange, (IndexRange{1, 3}));
  EXPECT_EQ(first.baseTextUTF8Range, (IndexRange{4, 13}));
  EXPECT_EQ(first.startTime, 0.4);
  EXPECT_EQ(first.endTime, 0.9);
  EXPECT_EQ(first.rawVocabularyCTCScore, -4.0f);
  EXPECT_TRUE(first.comparisonPassed);
  EXPECT_EQ(first.legacyOutcome, R::LegacyApplicationOutcome::applied);
  EXPECT_EQ(first.reason, "CTC-vs-CTC: x > y");

  const auto& second = collector.candidates[1];
  EXPECT_EQ(second.wordRange, (IndexRange{0, 0}));
  EXPECT_EQ(second.baseTextUTF8Range, std::nullopt);
  EXPECT_FALSE(second.comparisonPassed);
  EXPECT_EQ(second.legacyOutcome, R::LegacyApplicationOutcome::rejectedByComparison);

  const auto& third = collector.candidates[2];
  EXPECT_EQ(third.rawOriginalCTCScore, std::nullopt);
  EXPECT_EQ(third.endTime, std::nullopt);
  EXPECT_EQ(third.legacyOutcome, R::LegacyApplicationOutcome::applied);
  EXPECT_EQ(third.reason, "CTC comparison passed: one or more finite diagnostic scores were unavailable");

  const auto& fourth = collector.candidates[3];
  EXPECT_EQ(fourth.legacyOutcome, R::LegacyApplicationOutcome::unavailableEvidence);
  EXPECT_EQ(fourth.effectiveBoost, std::nullopt);
  EXPECT_EQ(fourth.reason, "Empty tokens for original phrase");
}

}  // namespace rescorer_evaluation_test
}  // namespace
}  // namespace sonveil
