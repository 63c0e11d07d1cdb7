#include <gtest/gtest.h>

#include "sonveil/asr/vocabulary/tests/rescorer_fixture.h"

namespace sonveil {
namespace {
namespace rescorer_term_centric_test {

using R = VocabularyRescorer;
using Strings = std::vector<std::string>;
using Words = std::vector<R::WordTiming>;
using testing::word;

// Words one after another, 0.3 s each from 1.0 s.
Words wordsOf(const Strings& texts) {
  Words words;
  for (size_t i = 0; i < texts.size(); ++i) words.push_back(word(texts[i], 1.0 + 0.3 * i, 1.3 + 0.3 * i));
  return words;
}

struct Candidate {
  std::string phrase;
  int64_t length;
  R::CandidateOrigin origin;
  bool operator==(const Candidate&) const = default;
};

class TermCentricPass : public ::testing::Test {
 protected:
  // The candidates the pass evaluated, in evaluation order.
  std::vector<Candidate> evaluated(const R& rescorer, const Words& words, float minSimilarity = 0.5f,
                                   const CtcLogProbs& m = testing::backgroundFrames(60)) const {
    R::CandidateEvidenceCollector collector;
    rescorer.rescoreWithConstrainedCTCTermCentric("text", words, m, 0.08, 3.0f, 0.5, minSimilarity, &collector);
    std::vector<Candidate> out;
    for (const auto& c : collector.candidates) {
      out.push_back({c.basePhrase, c.wordRange.count(), c.origin});
    }
    return out;
  }
  std::vector<Candidate> evaluated(const std::vector<CustomVocabularyTerm>& terms, const Strings& words) const {
    return evaluated(fixture_.rescorer(terms), wordsOf(words));
  }

  testing::RescorerFixture fixture_;
};

constexpr auto kSingle = R::CandidateOrigin::termCentricSingleWord;
constexpr auto kMulti = R::CandidateOrigin::termCentricMultiWord;
constexpr auto kRescue = R::CandidateOrigin::spotterRescue;

TEST_F(TermCentricPass, NothingToWorkOn) {
  const auto rescorer = fixture_.rescorer({fixture_.term("Calloway")});
  const std::string text = "  Callo,   way  ";
  EXPECT_EQ(rescorer.rescoreWithConstrainedCTCTermCentric(text, {}, testing::backgroundFrames(10), 0.08, 3, 0.5, 0.5,
                                                          nullptr),
            (R::RescoreOutput{text, {}, false, {}}));
  EXPECT_EQ(rescorer.rescoreWithConstrainedCTCTermCentric(text, wordsOf({"Callo,", "way"}), {}, 0.08, 3, 0.5, 0.5,
                                                          nullptr),
            (R::RescoreOutput{text, {}, false, {}}));
  // With words and frames the text is rebuilt from the words, replaced or not.
  const auto rebuilt = rescorer.rescoreWithConstrainedCTCTermCentric(text, wordsOf({"Hello", "there"}),
                                                                     testing::backgroundFrames(10), 0.08, 3, 0.5, 0.5,
                                                                     nullptr);
  EXPECT_EQ(rebuilt, (R::RescoreOutput{"Hello there", {}, false, {}}));
}

TEST_F(TermCentricPass, TermsThatAreNeverProposed) {
  EXPECT_EQ(evaluated({fixture_.term("Calloway")}, {"callowy"}), (std::vector<Candidate>{{"callowy", 1, kSingle}}));
  const auto shortTerm = fixture_.rescorer({fixture_.term("Calloway")}, R::Config{}, 9);
  EXPECT_TRUE(evaluated(shortTerm, wordsOf({"callowy"})).empty());
  EXPECT_TRUE(evaluated({CustomVocabularyTerm("Calloway")}, {"callowy"}).empty());
  EXPECT_TRUE(evaluated({CustomVocabularyTerm("Calloway", std::nullopt, std::nullopt, std::nullopt,
                                              std::vector<int64_t>{})},
                        {"callowy"})
                  .empty());
  // A term with only punctuation has no forms.
  EXPECT_TRUE(evaluated({fixture_.term("?!?")}, {"callowy"}).empty());
}

TEST_F(TermCentricPass, MultiWordWindows) {
  // Forms of two and six words: windows of 2 to 4 words (the 5-word span would match 0.82).
  EXPECT_EQ(evaluated({fixture_.term("Quix", Strings{"aa bb", "aa bb cc dd ee ff"})}, {"aa", "bb", "cc", "dd", "ee"}),
            (std::vector<Candidate>{{"aa bb", 2, kMulti}, {"aa bb cc", 3, kMulti}, {"aa bb cc dd", 4, kMulti},
                                    {"bb cc dd ee", 4, kMulti}}));
  // Two-word forms only: windows of 2 and 3.
  EXPECT_EQ(evaluated({fixture_.term("Quix", Strings{"aa bb"})}, {"aa", "bb", "cc"}),
            (std::vector<Candidate>{{"aa bb", 2, kMulti}, {"aa bb cc", 3, kMulti}}));
  // Only a six-word form: the term is skipped, its single-word form included.
  EXPECT_TRUE(evaluated({fixture_.term("Calloway", Strings{"aa bb cc dd ee ff"})}, {"callowy"}).empty());
  EXPECT_TRUE(evaluated({fixture_.term("Calloway", Strings{"aa bb cc dd ee"})}, {"callowy"}).empty());
  EXPECT_EQ(evaluated({fixture_.term("Calloway", Strings{"aa bb cc dd"})}, {"callowy"}),
            (std::vector<Candidate>{{"callowy", 1, kSingle}}));
}

TEST_F(TermCentricPass, WordsAlreadyRightAreLeftAlone) {
  const std::vector<CustomVocabularyTerm> terms = {fixture_.term("Calloway"),
                                                   fixture_.term("Galloway", Strings{"Kalloway"})};
  // "Calloway," is the term; "kalloway" is Galloway's alias, which Galloway itself takes.
  R::CandidateEvidenceCollector collector;
  fixture_.rescorer(terms).rescoreWithConstrainedCTCTermCentric("t", wordsOf({"Calloway,", "qqqqqqq", "kalloway"}),
                                                                testing::backgroundFrames(60), 0.08, 3, 0.5, 0.5,
                                                                &collector);
  ASSERT_EQ(collector.candidates.size(), 1u);
  EXPECT_EQ(collector.candidates[0].basePhrase, "kalloway");
  EXPECT_EQ(collector.candidates[0].canonicalTerm, "Galloway");
  EXPECT_EQ(collector.candidates[0].matchedAlias, "Kalloway");
}

TEST_F(TermCentricPass, JoinedWords) {
  EXPECT_EQ(evaluated({fixture_.term("Calloway")}, {"callo", "way"}),
            (std::vector<Candidate>{{"callo way", 2, kSingle}}));
  R::CandidateEvidenceCollector collector;
  fixture_.rescorer({fixture_.term("Calloway")})
      .rescoreWithConstrainedCTCTermCentric("t", wordsOf({"callo", "way"}), testing::backgroundFrames(60), 0.08, 3, 0.5,
                                            0.5, &collector);
  EXPECT_EQ(collector.candidates[0].similarity, 1.0f);
  // Three-word joins need a term of more than 7 characters; no term of 3 joins at all.
  EXPECT_EQ(evaluated({fixture_.term("Calloway")}, {"cal", "lo", "way"}).front(), (Candidate{"cal lo way", 3, kSingle}));
  EXPECT_EQ(evaluated({fixture_.term("Callowa")}, {"cal", "lo", "wa"}).front(), (Candidate{"cal lo", 2, kSingle}));
  EXPECT_EQ(evaluated({fixture_.term("Cab")}, {"ca", "b"}), std::vector<Candidate>{});
  // The next word already matches: no join with it.
  EXPECT_EQ(evaluated({fixture_.term("Calloway")}, {"callo", "callowa"}),
            (std::vector<Candidate>{{"callo", 1, kSingle}, {"callowa", 1, kSingle}}));
}

TEST_F(TermCentricPass, Stopwords) {
  EXPECT_TRUE(evaluated({fixture_.term("Thew")}, {"the"}).empty());
  EXPECT_EQ(evaluated({fixture_.term("Thew")}, {"thw"}), (std::vector<Candidate>{{"thw", 1, kSingle}}));
  // A joined span with "of" must reach 0.85; without it 0.55 will do (both at 0.8 here).
  EXPECT_TRUE(evaluated({fixture_.term("Ofcom")}, {"of", "con"}).empty());
  EXPECT_EQ(evaluated({fixture_.term("Ofcom")}, {"uf", "com"}), (std::vector<Candidate>{{"uf com", 2, kSingle}}));
}

TEST_F(TermCentricPass, TheRescueRunsForSmallVocabulariesOnly) {
  std::vector<CustomVocabularyTerm> terms = {fixture_.term("Calloway")};
  for (char c = 'a'; terms.size() < 10; ++c) terms.push_back(fixture_.term(std::string("zzz") + c));
  CtcLogProbs m = testing::backgroundFrames(80);
  testing::spell(m, 25, fixture_.tokenizer()->encode("Calloway"));
  // "qq xx" under the detection is too far from any form for the text search.
  Words words = {word("before", 0.5, 1.0), word("qq", 2.0, 2.3), word("xx", 2.3, 2.7), word("after", 3.5, 4.0)};
  const auto rescorer = fixture_.rescorer(terms);
  EXPECT_EQ(evaluated(rescorer, words, 0.5f, m), (std::vector<Candidate>{{"qq xx", 2, kRescue}}));
  terms.push_back(fixture_.term("zzzz"));
  EXPECT_TRUE(evaluated(fixture_.rescorer(terms), words, 0.5f, m).empty());
  R::Config off;
  off.spotterRescueEnabled = false;
  terms.pop_back();
  EXPECT_TRUE(evaluated(fixture_.rescorer(terms, off), words, 0.5f, m).empty());
}

TEST_F(TermCentricPass, TokenEntries) {
  const std::string m = "\xE2\x96\x81";
  // The audio says "callo way" first (the transcript is right) and Calloway later (it is not).
  CtcLogProbs frames = testing::backgroundFrames(80);
  testing::spell(frames, 25, fixture_.tokenizer()->encode("callo way"));
  testing::spell(frames, 50, fixture_.tokenizer()->encode("Calloway"));
  const std::vector<TokenTiming> tokens = {{m + "we", 1, 0.5, 1.0, 1},   {m + "callo", 2, 2.0, 2.4, 1},
                                           {m + "way", 3, 2.4, 2.8, 1},  {m + "kal", 4, 4.0, 4.2, 1},
                                           {"lo", 5, 4.2, 4.4, 1},        {m + "way", 6, 4.4, 4.75, 1}};
  const std::string text = "we callo way kallo way";
  const auto rescorer = fixture_.rescorer({fixture_.term("Calloway")});

  const auto evidence = rescorer.ctcTokenEvaluateCandidates(text, tokens, frames, 0.08, 0.5f, 0.5, 0.5f);
  EXPECT_EQ(evidence.baseText, text);
  EXPECT_EQ(evidence.baseWords, (Strings{"we", "callo", "way", "kallo", "way"}));
  using O = R::LegacyApplicationOutcome;
  std::vector<std::tuple<int64_t, R::CandidateOrigin, std::string, O>> seen;
  for (const auto& c : evidence.candidates) seen.emplace_back(c.candidateID, c.origin, c.basePhrase, c.legacyOutcome);
  const std::vector<std::tuple<int64_t, R::CandidateOrigin, std::string, O>> expected = {
      {0, kSingle, "callo way", O::rejectedByComparison},
      {1, kSingle, "way kallo way", O::supersededByOverlap},  // "waykalloway" is 0.64 like Calloway
      {2, kSingle, "kallo way", O::applied},
      {3, kRescue, "kallo way", O::supersededByOverlap},      // the rescue's copy, from the best detection
      {4, kRescue, "callo way", O::rejectedByComparison},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(evidence.candidates[2].baseTextUTF8Range, (IndexRange{13, 22}));
  EXPECT_EQ(evidence.candidates[2].tokenRange, (IndexRange{3, 6}));

  const auto output = rescorer.ctcTokenRescore(text, tokens, frames, 0.08, 0.5f, 0.5, 0.5f);
  EXPECT_EQ(output.text, "we callo way Calloway");
  EXPECT_EQ(output, rescorer.rescoreWithConstrainedCTCTermCentric(text, R::buildWordTimings(tokens), frames, 0.08, 0.5f,
                                                                  0.5, 0.5f, nullptr));
  ASSERT_EQ(output.replacements.size(), 1u);
  EXPECT_EQ(output.replacements[0].originalWord, "kallo way");

  const auto empty = rescorer.ctcTokenEvaluateCandidates(text, {}, frames, 0.08, 0.5f, 0.5, 0.5f);
  EXPECT_EQ(empty, (R::CandidateEvidenceOutput{text, {}, {}}));
  EXPECT_EQ(rescorer.ctcTokenEvaluateCandidates(text, tokens, {}, 0.08, 0.5f, 0.5, 0.5f).candidates.size(), 0u);
}

}  // namespace rescorer_term_centric_test
}  // namespace
}  // namespace sonveil
