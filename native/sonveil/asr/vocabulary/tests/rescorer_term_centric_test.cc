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

// Eight terms (an alias, two and three words, letters beyond ASCII) over a transcript of 30 words
// whose audio says some of the terms: every candidate the pass evaluates, in order, and the text.
TEST_F(TermCentricPass, ARealisticTranscript) {
  const std::vector<CustomVocabularyTerm> terms = {
      fixture_.term("Calloway"),         fixture_.term("Galloway", Strings{"Kalloway"}),
      fixture_.term("Quixote"),          fixture_.term("New Amsterdam"),
      fixture_.term("Ofcom"),            fixture_.term("Müller"),
      fixture_.term("San Francisco Bay"), fixture_.term("Zoë Brandt", Strings{"Zoe Brandt"}),
  };
  const Strings texts = {"We",    "met",     "callo",  "way",  "near",  "new",     "amsterdamn,", "then", "the",
                         "Kalloway", "team", "said", "quick", "sote", "about", "Müler", "and",     "the",
                         "of",    "com",     "report", "from", "san",  "fransisco", "bay", "area", "callowy,",
                         "zoe",   "brant",   "left."};
  const Words words = wordsOf(texts);
  CtcLogProbs frames = testing::backgroundFrames(140);
  const auto frameOf = [&](size_t wordIndex) { return static_cast<size_t>(words[wordIndex].startTime / 0.08); };
  testing::spell(frames, frameOf(2), fixture_.tokenizer()->encode("Calloway"));
  testing::spell(frames, frameOf(5), fixture_.tokenizer()->encode("New Amsterdam"));
  testing::spell(frames, frameOf(12), fixture_.tokenizer()->encode("Quixote"));
  testing::spell(frames, frameOf(22), fixture_.tokenizer()->encode("San Francisco Bay"));
  testing::spell(frames, frameOf(26), fixture_.tokenizer()->encode("Calloway"));

  R::CandidateEvidenceCollector collector;
  const auto output = fixture_.rescorer(terms).rescoreWithConstrainedCTCTermCentric("text", words, frames, 0.08, 3.0f,
                                                                                    0.5, 0.5f, &collector);
  using O = R::LegacyApplicationOutcome;
  const struct {
    std::string phrase;
    std::string term;
    IndexRange words;
    R::CandidateOrigin origin;
    float similarity;
    O outcome;
  } expected[] = {
      {"met callo way", "Calloway", {1, 4}, kSingle, 0.727272749f, O::supersededByOverlap},
      {"callo way", "Calloway", {2, 4}, kSingle, 1.0f, O::applied},
      {"callowy,", "Calloway", {26, 27}, kSingle, 0.875f, O::applied},
      {"met callo way", "Galloway", {1, 4}, kSingle, 0.636363626f, O::supersededByOverlap},
      {"callo way", "Galloway", {2, 4}, kSingle, 0.875f, O::supersededByOverlap},
      {"Kalloway", "Galloway", {9, 10}, kSingle, 1.0f, O::applied},
      {"callowy,", "Galloway", {26, 27}, kSingle, 0.75f, O::supersededByOverlap},
      {"quick sote", "Quixote", {12, 14}, kSingle, 0.666666627f, O::applied},
      {"new amsterdamn,", "New Amsterdam", {5, 7}, kMulti, 0.928571403f, O::applied},
      {"near new amsterdamn,", "New Amsterdam", {4, 7}, kMulti, 0.684210539f, O::supersededByOverlap},
      {"new amsterdamn, then", "New Amsterdam", {5, 8}, kMulti, 0.684210539f, O::supersededByOverlap},
      {"of com", "Ofcom", {18, 20}, kSingle, 1.0f, O::applied},
      {"Müler", "Müller", {15, 16}, kSingle, 0.833333313f, O::applied},
      {"san fransisco bay", "San Francisco Bay", {22, 25}, kMulti, 0.941176474f, O::applied},
      {"from san fransisco bay", "San Francisco Bay", {21, 25}, kMulti, 0.727272749f, O::supersededByOverlap},
      {"san fransisco bay area", "San Francisco Bay", {22, 26}, kMulti, 0.727272749f, O::supersededByOverlap},
      {"zoe brant", "Zoë Brandt", {27, 29}, kMulti, 0.899999976f, O::applied},
      {"zoe brant left.", "Zoë Brandt", {27, 30}, kMulti, 0.642857134f, O::supersededByOverlap},
      {"said quick sote about", "Quixote", {11, 15}, kRescue, 0.285714269f, O::supersededByOverlap},
      {"met callo way near", "Calloway", {1, 5}, kRescue, 0.444444418f, O::supersededByOverlap},
      {"area callowy, zoe brant", "Calloway", {25, 29}, kRescue, 0.318181813f, O::supersededByOverlap},
      {"area callowy, zoe brant", "Galloway", {25, 29}, kRescue, 0.272727251f, O::supersededByOverlap},
      {"met callo way near", "Galloway", {1, 5}, kRescue, 0.388888896f, O::supersededByOverlap},
      {"area callowy, zoe", "Müller", {25, 28}, kRescue, 0.125f, O::supersededByOverlap},
  };
  ASSERT_EQ(collector.candidates.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& c = collector.candidates[i];
    const auto& e = expected[i];
    EXPECT_EQ(c.basePhrase, e.phrase) << i;
    EXPECT_EQ(c.canonicalTerm, e.term) << i;
    EXPECT_EQ(c.wordRange, e.words) << i;
    EXPECT_EQ(c.origin, e.origin) << i;
    EXPECT_NEAR(c.similarity, e.similarity, 1e-6) << i;
    EXPECT_EQ(c.legacyOutcome, e.outcome) << i;
  }
  EXPECT_EQ(output.text,
            "We met Calloway near New Amsterdam then the Galloway team said Quixote about Müller and the Ofcom report "
            "from San Francisco Bay area Calloway Zoë Brandt left.");
}

}  // namespace rescorer_term_centric_test
}  // namespace
}  // namespace sonveil
