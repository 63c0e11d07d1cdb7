#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace sonveil {
namespace {
namespace rescorer_records_test {

using Config = VocabularyRescorer::Config;
using R = VocabularyRescorer;

TEST(RescorerConfig, AdaptiveBoost) {
  Config preset;  // the memberwise defaults equal the preset's without overrides
  Config off = preset;
  off.useAdaptiveThresholds = false;
  Config tapered = preset;
  tapered.shortTermCbwTaperPivot = 3;
  Config pivotZero = preset;
  pivotZero.shortTermCbwTaperPivot = 0;
  struct Case {
    std::string name;
    Config config;
    int64_t tokens;
    float expected;
  };
  const std::vector<Case> cases = {
      {"off, many tokens", off, 12, 4.5f},   {"off, one token", off, 1, 4.5f},
      {"preset, 0", preset, 0, 4.5f},        {"preset, 3", preset, 3, 4.5f},
      {"preset, 6", preset, 6, 5.85f},       {"preset, 12", preset, 12, 7.2f},
      {"taper, 0", tapered, 0, 0.5f},        {"taper, 1", tapered, 1, 0.5f},
      {"taper, 2", tapered, 2, 2.0f},        {"taper, 3", tapered, 3, 4.5f},
      {"pivot 0", pivotZero, 1, 4.5f},       {"pivot 0, 0 tokens", pivotZero, 0, 4.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.config.adaptiveCbw(4.5f, c.tokens), c.expected, 1e-5) << c.name;
  Config noReference = preset;
  noReference.referenceTokenCount = 0;
  EXPECT_EQ(noReference.adaptiveCbw(4.5f, 5), 4.5f);
}

// Runs in a fresh process: the preset is read once per process.
void printDefaultConfigAfterChange(const char* name, const char* first, const char* second) {
  for (const char* variable : {"SONV_CBW_TAPER_PIVOT", "SONV_CBW_TAPER_EXP", "SONV_SPOTTER_MIN_SIM",
                               "SONV_SPOTTER_MIN_SIM_MULTI", "SONV_SPOTTER_RESCUE"}) {
    unsetenv(variable);
  }
  setenv(name, first, 1);
  const Config before = Config::defaultConfig();
  setenv(name, second, 1);
  const Config& after = Config::defaultConfig();
  std::fprintf(stderr, "pivot=%lld exp=%g sim=%g multi=%g rescue=%d adaptive=%d reference=%lld unchanged=%d\n",
               static_cast<long long>(after.shortTermCbwTaperPivot), after.shortTermCbwTaperExponent,
               after.spotterRescueMinSimilarity, after.spotterRescueMultiWordMinSimilarity, after.spotterRescueEnabled,
               after.useAdaptiveThresholds, static_cast<long long>(after.referenceTokenCount), before == after);
  std::exit(0);
}

TEST(RescorerConfigDefault, ReadsTheEnvironmentOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string rest = " adaptive=1 reference=3 unchanged=1";
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_SPOTTER_RESCUE", "OFF", "on"), ::testing::ExitedWithCode(0),
              "pivot=1 exp=2 sim=0 multi=0 rescue=0" + rest);
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_SPOTTER_RESCUE", "maybe", "off"), ::testing::ExitedWithCode(0),
              "rescue=1" + rest);
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_CBW_TAPER_PIVOT", " 3", "3"), ::testing::ExitedWithCode(0),
              "pivot=1 exp=2");
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_CBW_TAPER_PIVOT", "3.0", "3"), ::testing::ExitedWithCode(0),
              "pivot=1 exp=2");
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_SPOTTER_MIN_SIM", "0.25", "0.75"), ::testing::ExitedWithCode(0),
              "sim=0.25 multi=0 rescue=1" + rest);
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_SPOTTER_MIN_SIM_MULTI", "1.5", "0"), ::testing::ExitedWithCode(0),
              "sim=0 multi=1.5");
  EXPECT_EXIT(printDefaultConfigAfterChange("SONV_CBW_TAPER_EXP", "1e1", "2"), ::testing::ExitedWithCode(0),
              "pivot=1 exp=10");
}

TEST(RescorerWordTimings, FromTokenTimings) {
  const std::string m = "\xE2\x96\x81";
  struct Case {
    std::string name;
    std::vector<std::string> tokens;
    std::vector<R::WordTiming> words;
  };
  // Token i spans [i, i + 0.5).
  const std::vector<Case> cases = {
      {"new yorker", {m + "new", m + "york", "er"},
       {{"new", 0, 0.5, IndexRange{0, 1}}, {"yorker", 1, 2.5, IndexRange{1, 3}}}},
      {"skipped token inside", {m + "he", "<blank>", "llo"}, {{"hello", 0, 2.5, std::nullopt}}},
      {"skipped token before", {"<blank>", m + "hi"}, {{"hi", 1, 1.5, IndexRange{1, 2}}}},
      {"unmarked first", {"ab", m + "c"}, {{"ab", 0, 0.5, IndexRange{0, 1}}, {"c", 1, 1.5, IndexRange{1, 2}}}},
      {"lone marker", {m + "a", m, "b", "<pad>", "", m + "c"},
       {{"a", 0, 0.5, IndexRange{0, 1}}, {"b", 2, 2.5, IndexRange{2, 3}}, {"c", 5, 5.5, IndexRange{5, 6}}}},
      {"space marker and blanks", {" x ", " \t"}, {{"x", 0, 0.5, IndexRange{0, 1}}}},
      {"punctuation joins", {m + "hello", ","}, {{"hello,", 0, 1.5, IndexRange{0, 2}}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<TokenTiming> timings;
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      timings.push_back({c.tokens[i], static_cast<int64_t>(i), static_cast<double>(i), i + 0.5, 1.0f});
    }
    EXPECT_EQ(R::buildWordTimings(timings), c.words) << c.name;
  }
}

TEST(RescorerRecords, EnumerationsAndEquality) {
  EXPECT_EQ(R::candidateOrigin("spotterRescue"), R::CandidateOrigin::spotterRescue);
  EXPECT_EQ(R::candidateOrigin("SpotterRescue"), std::nullopt);
  EXPECT_EQ(R::rawValue(R::CandidateOrigin::termCentricMultiWord), "termCentricMultiWord");
  EXPECT_EQ(R::legacyApplicationOutcome("supersededByOverlap"), R::LegacyApplicationOutcome::supersededByOverlap);
  EXPECT_EQ(R::legacyApplicationOutcome("applied "), std::nullopt);
  for (auto outcome : {R::LegacyApplicationOutcome::applied, R::LegacyApplicationOutcome::rejectedByComparison,
                       R::LegacyApplicationOutcome::unavailableEvidence}) {
    EXPECT_EQ(R::legacyApplicationOutcome(R::rawValue(outcome)), outcome);
  }
  R::CandidateEvidence a;
  a.basePhrase = "callo way";
  a.tokenRange = IndexRange{1, 3};
  R::CandidateEvidence b = a;
  EXPECT_EQ(a, b);
  b.tokenRange = IndexRange{1, 4};
  EXPECT_NE(a, b);
  EXPECT_EQ((R::CandidateEvidenceOutput{"t", {"t"}, {a}}), (R::CandidateEvidenceOutput{"t", {"t"}, {a}}));
  EXPECT_NE((R::CandidateEvidenceOutput{"t", {"t"}, {a}}), (R::CandidateEvidenceOutput{"t", {"t"}, {b}}));
}

}  // namespace rescorer_records_test
}  // namespace
}  // namespace sonveil
