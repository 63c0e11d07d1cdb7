#include "sonveil/asr/vocabulary/ctc_dp_algorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sonveil {
namespace {
namespace ctc_dp_algorithm_test {

using D = CtcDPAlgorithm;
using Detections = std::vector<D::Detection>;
constexpr int64_t kA = 0;
constexpr int64_t kB = 1;
constexpr int64_t kBlank = 2;
constexpr float kInf = std::numeric_limits<float>::infinity();

// T frames of three entries (a, b, blank), every entry `fill`.
CtcLogProbs frames(size_t T, float fill) { return CtcLogProbs(T, std::vector<float>(3, fill)); }

TEST(CtcDPAlgorithm, OneTokenPlateauReportsItsLastRow) {
  CtcLogProbs m = frames(20, -10.0f);
  for (auto& f : m) f[kBlank] = -0.01f;
  for (int t = 10; t <= 12; ++t) {
    m[t][kA] = -0.01f;
    m[t][kBlank] = -10.0f;
  }
  EXPECT_EQ(D::ctcWordSpotMultiple(m, {kA}, -5.0f, false, kBlank), (Detections{{-0.01f, 12, 13}}));
}

TEST(CtcDPAlgorithm, RepeatedTokensNeedABlankBetween) {
  // Over two frames the path cannot pass the blank between the two equal tokens.
  const CtcLogProbs two = frames(2, -1.0f);
  const auto constrained = D::ctcWordSpotConstrained(two, {kA, kA}, 0, 2, kBlank);
  EXPECT_EQ(constrained, (D::Detection{D::neg / 2, 0, 0}));
  EXPECT_TRUE(D::ctcWordSpotMultiple(two, {kA, kA}, -100.0f, true, kBlank).empty());
  EXPECT_EQ(D::ctcWordSpotConstrained(frames(3, -1.0f), {kA, kA}, 0, 3, kBlank), (D::Detection{-1.5f, 0, 3}));
  // Different tokens may follow each other directly.
  EXPECT_EQ(D::ctcWordSpotConstrained(frames(2, -1.0f), {kA, kB}, 0, 2, kBlank), (D::Detection{-1.0f, 0, 2}));
}

TEST(CtcDPAlgorithm, Wildcards) {
  // a, anything for three frames, b: the wildcard costs nothing and is not counted.
  CtcLogProbs m = frames(5, -10.0f);
  m[0][kA] = -1.0f;
  m[4][kB] = -1.0f;
  EXPECT_EQ(D::nonWildcardCount({kA, -1, kB}), 2);
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {kA, -1, kB}, 0, 5, kBlank), (D::Detection{-1.0f, 0, 5}));

  // Two adjacent wildcards need a blank frame between them: five frames, the blank at -7.
  CtcLogProbs w = frames(5, -7.0f);
  w[0][kA] = 0.0f;
  w[4][kB] = 0.0f;
  EXPECT_EQ(D::ctcWordSpotConstrained(w, {kA, -1, -1, kB}, 0, 5, kBlank), (D::Detection{-3.5f, 0, 5}));
  w.erase(w.begin() + 2);
  EXPECT_EQ(D::ctcWordSpotConstrained(w, {kA, -1, -1, kB}, 0, 4, kBlank).score, D::neg / 2);
  // A keyword of wildcards only is not divided.
  EXPECT_EQ(D::ctcWordSpotConstrained(frames(3, -1.0f), {-1}, 0, 3, kBlank).score, 0.0f);
}

TEST(CtcDPAlgorithm, IdsOutsideTheRows) {
  CtcLogProbs m = frames(3, -9.0f);
  m[0][kA] = -1.0f;
  m[1][kBlank] = -4.0f;
  m[2][kB] = -1.0f;
  // The blank between a and b costs -4; a blank id outside the rows makes it free.
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {kA, kB}, 0, 3, kBlank).score, -3.0f);
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {kA, kB}, 0, 3, 7).score, -1.0f);
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {kA, kB}, 0, 3, -1).score, -1.0f);
  // A token outside the rows never matches.
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {9}, 1, 3, kBlank), (D::Detection{D::neg, 1, 1}));
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {-5}, 0, 3, kBlank), (D::Detection{D::neg, 0, 0}));
  EXPECT_TRUE(D::ctcWordSpotMultiple(m, {9}, -100.0f, true, kBlank).empty());
}

TEST(CtcDPAlgorithm, WindowsAndLengths) {
  CtcLogProbs m = frames(10, -10.0f);
  m[6][kA] = -0.5f;
  struct Case {
    int64_t start, end;
    D::Detection expected;
  };
  const std::vector<Case> cases = {
      {-5, 50, {-0.5f, 6, 7}},  // clipped at both ends
      {0, 10, {-0.5f, 6, 7}},
      {2, 6, {-10.0f, 2, 3}},   // the first best row on ties
      {7, 3, {-kInf, 7, 7}},    // inverted
      {12, 20, {-kInf, 12, 12}},
      {-4, -1, {-kInf, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D::ctcWordSpotConstrained(m, {kA}, c.start, c.end, kBlank), c.expected) << c.start << ".." << c.end;
  }
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {}, 0, 10, kBlank), (D::Detection{-kInf, 0, 0}));
  EXPECT_EQ(D::ctcWordSpotConstrained(m, {kA, kB, kA}, 4, 6, kBlank), (D::Detection{-kInf, 4, 4}));
  EXPECT_TRUE(D::ctcWordSpotMultiple(frames(2, 0.0f), {kA, kB, kA}, -100.0f, true, kBlank).empty());
  EXPECT_TRUE(D::ctcWordSpotMultiple({}, {kA}, -100.0f, true, kBlank).empty());
  EXPECT_TRUE(D::ctcWordSpotMultiple(m, {}, -100.0f, true, kBlank).empty());
}

TEST(CtcDPAlgorithm, OverlappingOccurrencesMerge) {
  // a b at 40..44 (b held) and a b at 45..46: two peaks whose frame ranges touch.
  auto matrix = [](float a40) {
    CtcLogProbs m = frames(60, -10.0f);
    m[40][kA] = a40;
    for (int t = 41; t <= 44; ++t) m[t][kB] = 0.0f;
    m[45][kA] = 0.0f;
    m[45][kBlank] = -1.0f;
    m[46][kB] = 0.0f;
    m[47][kB] = -2.0f;
    m[47][kBlank] = -2.0f;
    return m;
  };
  EXPECT_EQ(D::ctcWordSpotMultiple(matrix(0.0f), {kA, kB}, -5.0f, false, kBlank),
            (Detections{{0.0f, 40, 45}, {0.0f, 45, 47}}));
  // Equal scores keep the first start; a strictly better later one brings its own.
  EXPECT_EQ(D::ctcWordSpotMultiple(matrix(0.0f), {kA, kB}, -5.0f, true, kBlank), (Detections{{0.0f, 40, 47}}));
  EXPECT_EQ(D::ctcWordSpotMultiple(matrix(-0.5f), {kA, kB}, -5.0f, true, kBlank), (Detections{{0.0f, 45, 47}}));
  // Below the minimum score nothing is reported.
  EXPECT_TRUE(D::ctcWordSpotMultiple(matrix(0.0f), {kA, kB}, 0.5f, true, kBlank).empty());
}

TEST(CtcDPAlgorithm, RisingScorePeaksAtTheLastFrame) {
  CtcLogProbs m = frames(5, -10.0f);
  for (int t = 0; t < 5; ++t) m[t][kA] = -5.0f + static_cast<float>(t);
  EXPECT_EQ(D::ctcWordSpotMultiple(m, {kA}, -20.0f, true, kBlank), (Detections{{-1.0f, 4, 5}}));
}

TEST(CtcDPAlgorithm, FilledTables) {
  CtcLogProbs m = frames(3, -1.0f);
  const auto tables = D::fillDPTable(m, {kA, kB}, kBlank);
  ASSERT_EQ(tables.rows, 4);
  ASSERT_EQ(tables.columns, 3);
  for (int64_t t = 0; t < 4; ++t) EXPECT_EQ(tables.dpAt(t, 0), 0.0f);
  EXPECT_EQ(tables.dpAt(0, 1), D::neg);
  EXPECT_EQ(tables.dpAt(1, 1), -1.0f);
  EXPECT_EQ(tables.dpAt(1, 2), D::neg);
  EXPECT_EQ(tables.dpAt(2, 2), -2.0f);
  EXPECT_EQ(tables.backtrackAt(3, 2), 1);  // leaving the leading blank late costs nothing
  EXPECT_EQ(tables.lastMatchAt(3, 2), 3);
  EXPECT_EQ(D::fillDPTable(m, {}, kBlank).columns, 1);
}

}  // namespace ctc_dp_algorithm_test
}  // namespace
}  // namespace sonveil
