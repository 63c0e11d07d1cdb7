#include <gtest/gtest.h>

#include "sonveil/asr/vocabulary/tests/rescorer_fixture.h"

namespace sonveil {
namespace {
namespace rescorer_rescue_test {

using R = VocabularyRescorer;
using testing::word;
using Words = std::vector<R::WordTiming>;

TEST(RescorerWordsUnderDetections, SpansAndTheNearestWordFallback) {
  const Words gap = {word("a", 1.50, 1.80), word("b", 2.90, 3.20)};
  EXPECT_TRUE(R::wordIndices(gap, 2.00, 2.40, 0.5).empty());  // nearest midpoint 0.55 s away
  const Words near = {word("a", 1.75, 1.95), word("b", 2.90, 3.20)};
  EXPECT_EQ(R::wordIndices(near, 2.00, 2.40, 0.5), (std::vector<int64_t>{0}));  // 0.35 s away
  EXPECT_EQ(R::nearestWord(near, 2.2), (R::NearestWord{0, 2.2 - 1.85}));

  const Words run = {word("a", 0, 1), word("b", 1, 2), word("c", 2, 3), word("d", 5, 6)};
  EXPECT_EQ(R::wordIndices(run, 0.5, 2.0, 0.5), (std::vector<int64_t>{0, 1, 2}));  // touching ends count
  EXPECT_EQ(R::wordIndices(run, 3.5, 4.5, 0.5), std::vector<int64_t>{});
  EXPECT_EQ(R::wordIndices(run, 2.0, 2.0, 0.5), std::vector<int64_t>{});  // not a span
  EXPECT_EQ(R::wordIndices({}, 0, 1, 0.5), std::vector<int64_t>{});
  EXPECT_EQ(R::nearestWord({}, 1.0), std::nullopt);
  // Equal distances: the first word.
  EXPECT_EQ(R::nearestWord({word("a", 0, 1), word("b", 2, 3)}, 1.5)->index, 0);
}

class RescorerRescue : public ::testing::Test {
 protected:
  // Calloway spelled from frame 25: detected over 2.00-2.72 s.
  CtcLogProbs calloway(std::vector<size_t> starts = {25}) const {
    CtcLogProbs m = testing::backgroundFrames(80);
    for (size_t start : starts) testing::spell(m, start, fixture_.tokenizer()->encode("Calloway"));
    return m;
  }

  // The base phrases of the rescue's candidates, in evaluation order.
  std::vector<std::string> rescued(const R& rescorer, const Words& words, const CtcLogProbs& m,
                                   std::vector<R::PendingReplacement>* pending = nullptr) const {
    R::CandidateEvidenceCollector collector;
    std::vector<R::PendingReplacement> local;
    rescorer.collectSpotterAnchoredCandidates(words, m, 0.08, 3.0f, 0.5, rescorer.buildVocabularyNormalizedSet(),
                                              pending ? *pending : local, &collector);
    std::vector<std::string> phrases;
    for (const auto& c : collector.candidates) {
      EXPECT_EQ(c.origin, R::CandidateOrigin::spotterRescue);
      phrases.push_back(c.basePhrase);
    }
    return phrases;
  }

  static Words under(std::vector<std::string> texts) {
    Words words{word("before", 0.5, 1.0)};
    const double step = 0.7 / static_cast<double>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) words.push_back(word(texts[i], 2.0 + step * i, 2.0 + step * (i + 1)));
    words.push_back(word("after", 3.5, 4.0));
    return words;
  }

  testing::RescorerFixture fixture_;
};

TEST_F(RescorerRescue, ProposesTheSpanUnderADetection) {
  const auto rescorer = fixture_.rescorer({fixture_.term("Calloway")});
  std::vector<R::PendingReplacement> pending;
  EXPECT_EQ(rescued(rescorer, under({"Call", "o", "way,"}), calloway(), &pending),
            (std::vector<std::string>{"Call o way,"}));
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].candidateID, 0);
  EXPECT_EQ(pending[0].candidate.spanIndices, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_NEAR(pending[0].similarity, 0.8f, 1e-6);
  EXPECT_EQ(pending[0].result.replacement, "Calloway");
  // Five words under the detection are too many.
  EXPECT_TRUE(rescued(rescorer, under({"ca", "ll", "o", "wa", "y"}), calloway()).empty());
}

TEST_F(RescorerRescue, EachTermAndSpanOnce) {
  // Two entries of the same lower-cased text over the same words: one candidate.
  const auto twice = fixture_.rescorer({fixture_.term("Calloway"), fixture_.term("calloway")});
  EXPECT_EQ(rescued(twice, under({"Call", "o", "way"}), calloway()), (std::vector<std::string>{"Call o way"}));
  // The same term over different words: one candidate each.
  const auto once = fixture_.rescorer({fixture_.term("Calloway")});
  Words words = under({"Call", "o", "way"});
  words.push_back(word("Kallo", 4.8, 5.2));
  words.push_back(word("way", 5.2, 5.5));
  EXPECT_EQ(rescued(once, words, calloway({25, 60})), (std::vector<std::string>{"Call o way", "Kallo way"}));
}

TEST_F(RescorerRescue, SpansThatAreNotProposed) {
  const auto rescorer = fixture_.rescorer({fixture_.term("Calloway")});
  const CtcLogProbs m = calloway();
  EXPECT_TRUE(rescued(rescorer, under({"of", "the"}), m).empty());  // stopwords only
  EXPECT_EQ(rescued(rescorer, under({"of", "kalloway"}), m), (std::vector<std::string>{"of kalloway"}));
  EXPECT_TRUE(rescued(rescorer, under({"Calloway"}), m).empty());  // the term is there
  // Galloway is spotted here too (one token off), but the span is already its own text.
  const auto two = fixture_.rescorer({fixture_.term("Calloway"), fixture_.term("Galloway")});
  EXPECT_TRUE(rescued(two, under({"Galloway!"}), m).empty());
  // A term shorter than the vocabulary's minimum length is not rescued.
  const auto shortTerms = fixture_.rescorer({fixture_.term("Calloway")}, R::Config{}, 9);
  EXPECT_TRUE(rescued(shortTerms, under({"Call", "o", "way"}), m).empty());
}

TEST_F(RescorerRescue, SimilarityFloors) {
  R::Config floors;
  floors.spotterRescueMultiWordMinSimilarity = 0.5f;
  floors.spotterRescueMinSimilarity = 0.9f;
  const CtcLogProbs m = calloway();
  const auto own = fixture_.rescorer({fixture_.term("Calloway", std::nullopt, 0.7f)}, floors);
  EXPECT_EQ(rescued(own, under({"call", "o", "way"}), m), (std::vector<std::string>{"call o way"}));  // 0.8
  EXPECT_TRUE(rescued(own, under({"cal", "o", "day"}), m).empty());                                // 0.67
  EXPECT_TRUE(rescued(own, under({"callowae"}), m).empty());  // one word: 0.875 under the 0.9 floor
  const auto open = fixture_.rescorer({fixture_.term("Calloway")});
  EXPECT_EQ(rescued(open, under({"zz", "qq"}), m), (std::vector<std::string>{"zz qq"}));  // similarity 0
}

R::PendingReplacement pendingOn(std::vector<int64_t> indices, float similarity, std::string replacement,
                                std::optional<int64_t> id = std::nullopt) {
  R::PendingReplacement p;
  p.candidateID = id;
  p.candidate.spanIndices = std::move(indices);
  p.candidate.spanLength = static_cast<int64_t>(p.candidate.spanIndices.size());
  p.candidate.originalPhrase = "phrase " + replacement;
  p.candidate.similarity = similarity;
  p.result.shouldReplace = true;
  p.result.comparisonWasPerformed = true;
  p.result.replacement = std::move(replacement);
  p.result.originalScore = -5.0f;
  p.result.boostedVocabScore = -1.0f;
  p.result.reason = "reason";
  p.similarity = similarity;
  return p;
}

std::vector<std::string> accepted(const std::vector<R::PendingReplacement>& pending,
                                  const std::unordered_set<int64_t>& occupied = {}) {
  std::vector<std::string> out;
  for (const auto& p : R::arbitratePendingReplacements(pending, occupied)) out.push_back(p.result.replacement);
  return out;
}

TEST(RescorerArbitration, PreferenceOrder) {
  using Names = std::vector<std::string>;
  // 0.93 and 0.96 share a step of 0.05: the shorter span wins, then the higher similarity.
  EXPECT_EQ(accepted({pendingOn({1, 2}, 0.96f, "long"), pendingOn({1}, 0.93f, "short")}), Names{"short"});
  EXPECT_EQ(accepted({pendingOn({1}, 0.93f, "low"), pendingOn({1}, 0.96f, "high")}), Names{"high"});
  // Steps 16 and 18: the two-word span wins.
  EXPECT_EQ(accepted({pendingOn({3}, 0.80f, "one"), pendingOn({2, 3}, 0.91f, "two")}), Names{"two"});
  EXPECT_EQ(accepted({pendingOn({0}, 0.7f, "a"), pendingOn({2}, 0.9f, "b"), pendingOn({4, 5}, 0.6f, "c")}),
            (Names{"b", "a", "c"}));
  EXPECT_EQ(accepted({pendingOn({0}, 0.7f, "a"), pendingOn({2}, 0.9f, "b")}, {2}), Names{"a"});
  // Fully equal: the order the passes produced.
  EXPECT_EQ(accepted({pendingOn({1}, 0.9f, "first"), pendingOn({1}, 0.9f, "second")}), Names{"first"});
}

TEST(RescorerArbitration, FinalizingAppliesAndReconciles) {
  R::CandidateEvidenceCollector collector;
  for (int64_t id = 0; id < 4; ++id) {
    R::CandidateEvidence e;
    e.candidateID = id;
    e.comparisonPassed = id != 3;
    e.legacyOutcome = id != 3 ? R::LegacyApplicationOutcome::applied : R::LegacyApplicationOutcome::rejectedByComparison;
    collector.candidates.push_back(e);
  }
  std::vector<R::ModifiedWord> words = {{"Call", 0, 1}, {"o", 1, 2}, {"way,", 2, 3}, {"Tom", 3, 4}, {"Hanks", 4, 5}};
  std::unordered_set<int64_t> replaced;
  std::vector<R::RescoringResult> replacements;
  const auto output = R::finalizeReplacements(
      {pendingOn({3, 4}, 0.9f, "Thom Hanx", 0), pendingOn({0, 1}, 0.95f, "Calloway", 1),
       pendingOn({1}, 0.96f, "oh", 2)},
      words, replaced, replacements, &collector);
  EXPECT_EQ(output.text, "Call oh way, Thom Hanx");
  EXPECT_TRUE(output.wasModified);
  EXPECT_TRUE(output.detectedTerms.empty());
  ASSERT_EQ(output.replacements.size(), 2u);
  // Acceptance order, not transcript order; the numeric reason stays.
  EXPECT_EQ(output.replacements[0], (R::RescoringResult{"phrase oh", -5.0f, "oh", -1.0f, true, "reason"}));
  EXPECT_EQ(output.replacements[1].replacementWord, "Thom Hanx");
  EXPECT_EQ(replaced, (std::unordered_set<int64_t>{1, 3, 4}));
  EXPECT_EQ(collector.candidates[0].legacyOutcome, R::LegacyApplicationOutcome::applied);
  EXPECT_EQ(collector.candidates[1].legacyOutcome, R::LegacyApplicationOutcome::supersededByOverlap);
  EXPECT_EQ(collector.candidates[2].legacyOutcome, R::LegacyApplicationOutcome::applied);
  EXPECT_EQ(collector.candidates[3].legacyOutcome, R::LegacyApplicationOutcome::rejectedByComparison);
}

TEST(RescorerArbitration, OutputText) {
  std::vector<R::ModifiedWord> words = {{"Call", 0, 1}, {"o", 1, 2}, {"way,", 2, 3}};
  std::unordered_set<int64_t> replaced;
  std::vector<R::RescoringResult> replacements;
  auto output = R::finalizeReplacements({pendingOn({0, 1}, 0.9f, "Calloway")}, words, replaced, replacements, nullptr);
  EXPECT_EQ(output.text, "Calloway way,");
  EXPECT_TRUE(output.wasModified);

  std::vector<R::ModifiedWord> plain = {{"Hello", 0, 1}, {"world", 1, 2}};
  replacements.clear();
  replaced.clear();
  output = R::finalizeReplacements({}, plain, replaced, replacements, nullptr);
  EXPECT_EQ(output, (R::RescoreOutput{"Hello world", {}, false, {}}));
}

}  // namespace rescorer_rescue_test
}  // namespace
}  // namespace sonveil
