#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_alignment_analyzer.h"
#include "sonveil/tts/chatterbox/chatterbox_synthesizer.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil {
namespace {
namespace chatterbox_sampling_test {

using Logits = std::vector<float>;

std::vector<float> logOf(const std::vector<float>& probabilities) {
  std::vector<float> out;
  for (float p : probabilities) out.push_back(std::log(p));
  return out;
}

// Runs the sampler with everything but the named stage neutral; returns the final probabilities.
Logits probabilities(Logits logits, std::vector<int64_t> generated, float temperature, float penalty, float minP,
                     float topP, int64_t* chosen = nullptr, uint64_t seed = 1) {
  SplitMix64 rng(seed);
  int64_t t = ChatterboxSynthesizer::sample(logits, generated, temperature, penalty, minP, topP, rng);
  if (chosen) *chosen = t;
  return logits;
}

TEST(SplitMix64, KnownSequenceAndDraws) {
  SplitMix64 rng(0);
  EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ULL);

  SplitMix64 a(42), b(42);
  const double u = a.uniform();
  EXPECT_EQ(u, static_cast<double>(b.next() >> 11) * 0x1.0p-53);
  const float phase = a.phase();
  const float expected = static_cast<float>(static_cast<double>(b.next() >> 11) * 0x1.0p-53);
  EXPECT_EQ(phase, (expected + expected) * 3.1415925f - 3.1415925f);
  EXPECT_GE(phase, -3.1415927f);
  EXPECT_LT(phase, 3.1415927f);
  EXPECT_EQ(a.state(), b.state());
  a.normal();  // two draws
  b.next();
  b.next();
  EXPECT_EQ(a.state(), b.state());
}

TEST(ChatterboxSampler, Stages) {
  // Penalty: 3 -> 1.5, -3 -> -6, 0 stays; each id once however often it was generated.
  Logits p = probabilities({3, -3, 0, 1}, {0, 1, 2, 0, 0}, 1, 2.0f, 0, 1);
  EXPECT_NEAR(std::log(p[0] / p[2]), 1.5, 1e-5);
  EXPECT_NEAR(std::log(p[1] / p[2]), -6.0, 1e-5);
  EXPECT_NEAR(std::log(p[3] / p[2]), 1.0, 1e-5);

  // Temperature 0 scales by a million: the largest logit takes everything.
  p = probabilities({1.0f, 1.001f, 0.5f}, {}, 0, 1, 0, 1);
  EXPECT_EQ(p[1], 1.0f);
  EXPECT_EQ(p[0], 0.0f);

  // Min-p 0.05 keeps 0.6 and 0.35 (threshold 0.03) and renormalises.
  p = probabilities(logOf({0.6f, 0.35f, 0.025f, 0.025f}), {}, 1, 1, 0.05f, 1);
  EXPECT_NEAR(p[0], 0.6 / 0.95, 1e-5);
  EXPECT_NEAR(p[1], 0.35 / 0.95, 1e-5);
  EXPECT_EQ(p[2], 0.0f);
  p = probabilities(logOf({0.6f, 0.36f, 0.04f}), {}, 1, 1, 0.05f, 1);
  EXPECT_GT(p[2], 0.0f);

  // Top-p 0.9 keeps 0.5, 0.3 and 0.15 and divides them by 0.95.
  p = probabilities(logOf({0.05f, 0.3f, 0.5f, 0.15f}), {}, 1, 1, 0, 0.9f);
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_NEAR(p[2], 0.5 / 0.95, 1e-5);
  EXPECT_NEAR(p[3], 0.15 / 0.95, 1e-5);

  // Equal top probabilities: the lower index comes first.
  int64_t chosen = -1;
  p = probabilities({0, 2, 2}, {}, 1, 1, 0, 0.3f, &chosen);
  EXPECT_EQ(p, (Logits{0, 1, 0}));
  EXPECT_EQ(chosen, 1);
}

TEST(ChatterboxSampler, DrawWalksTheProbabilities) {
  // With two equal tokens the draw picks 0 when u <= 0.5.
  for (uint64_t seed = 0; seed < 20; ++seed) {
    SplitMix64 probe(seed);
    const float u = static_cast<float>(probe.uniform());
    int64_t chosen = -1;
    probabilities({1, 1}, {}, 1, 1, 0, 1, &chosen, seed);
    EXPECT_EQ(chosen, u - 0.5f <= 0 ? 0 : 1) << seed;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int64_t chosen = -1;
  probabilities({nan, nan, nan}, {}, 0.8f, 2.0f, 0.05f, 0.9f, &chosen);
  EXPECT_EQ(chosen, 0);
  // A forced stop wins whatever the draw.
  Logits forced(8194, -32768.0f);
  forced[6562] = 32768.0f;
  for (uint64_t seed = 0; seed < 5; ++seed) {
    probabilities(forced, {6561, 17}, 0.8f, 2.0f, 0.05f, 1.0f, &chosen, seed);
    EXPECT_EQ(chosen, 6562);
  }
}

TEST(ChatterboxSampler, GuidanceWeightZeroKeepsTheConditionalRow) {
  std::vector<float> pair(2 * 8194);
  for (size_t i = 0; i < pair.size(); ++i) pair[i] = static_cast<float>(i % 8194 % 97) - (i >= 8194 ? 40.0f : 0.0f);
  const auto plain = ChatterboxSynthesizer::guide(pair, 0);
  EXPECT_EQ(plain, std::vector<float>(pair.begin(), pair.begin() + 8194));
  const auto guided = ChatterboxSynthesizer::guide(pair, 0.5f);
  EXPECT_EQ(guided[3], 3.0f + 0.5f * 40.0f);
}

// The monitor over a text of S positions starting at key 2.
struct Monitor {
  explicit Monitor(int64_t S) : analyzer(2, 2 + S, 6) {}
  // One step with a single row whose attention sits at text position `at` with `weight`.
  Logits step(int64_t at, std::optional<int64_t> token, float weight = 1.0f) {
    std::vector<float> row(64, 0.0f);
    if (at >= 0) row[static_cast<size_t>(2 + at)] = weight;
    Logits logits(8, 1.0f);
    analyzer.step(logits, {row}, token);
    return logits;
  }
  ChatterboxAlignmentAnalyzer analyzer;
};

TEST(ChatterboxAlignmentAnalyzer, SuppressesTheStopWhileTheTextIsUnread) {
  Monitor m(10);
  EXPECT_EQ(m.step(0, 6561)[6], -32768.0f);
  EXPECT_EQ(m.step(1, 1)[6], -32768.0f);
  // Attention beyond the frame position does not count yet.
  EXPECT_EQ(m.step(8, 2)[6], -32768.0f);
  EXPECT_EQ(m.analyzer.textPosition(), 0);

  Monitor s5(5);
  for (int64_t k = 0; k < 4; ++k) EXPECT_EQ(s5.step(-1, k)[6], 1.0f);  // S <= 5 never suppresses
}

TEST(ChatterboxAlignmentAnalyzer, FollowsTheTextAndIgnoresGlitches) {
  Monitor m(20);
  for (int64_t f = 0; f < 8; ++f) m.step(f, f);
  EXPECT_EQ(m.analyzer.textPosition(), 7);
  m.step(4, 100);  // back by 3: accepted
  EXPECT_EQ(m.analyzer.textPosition(), 4);
  m.step(8, 101);  // forward jump of 4... accepted
  m.step(9, 102);  // ...of 1
  EXPECT_EQ(m.analyzer.textPosition(), 9);
  m.step(3, 103);  // back by 6: a glitch
  EXPECT_EQ(m.analyzer.textPosition(), 9);
  EXPECT_FALSE(m.analyzer.complete());
}

TEST(ChatterboxAlignmentAnalyzer, ForcesTheStopOnLongTailRepetitionOrStutter) {
  // Long tail: five rows at the last position after completion (the first of these steps
  // cannot see that position yet).
  Monitor tail(6);
  for (int64_t f = 0; f <= 3; ++f) tail.step(f, 10 + f);
  EXPECT_TRUE(tail.analyzer.complete());
  EXPECT_EQ(tail.analyzer.completedAt(), 4);
  for (int k = 0; k < 5; ++k) EXPECT_NE(tail.step(5, 20 + k)[0], -32768.0f) << k;
  Logits forced = tail.step(5, 30);
  EXPECT_EQ(forced[0], -32768.0f);
  EXPECT_EQ(forced[6], 32768.0f);

  // Alignment repetition: after completion the attention goes back to the start of the text.
  Monitor again(10);
  for (int64_t f = 0; f <= 7; ++f) again.step(f, 40 + f);
  EXPECT_TRUE(again.analyzer.complete());
  Logits out;
  for (int k = 0; k < 6; ++k) out = again.step(-1, 60 + k, 0);  // no new position...
  EXPECT_EQ(out[6], -32768.0f);                                // ...and no forcing (a = 0 < S - 3)
  // Rows with 1.2 at text position 1 (a jump the position filter ignores) add up past 5.
  for (int k = 0; k < 5; ++k) out = again.step(1, 80 + k, 1.2f);
  EXPECT_EQ(out[6], 32768.0f);

  // Stutter: the same token reported twice in a row once three tokens were seen.
  Monitor stutter(5);
  EXPECT_EQ(stutter.step(-1, 17)[6], 1.0f);
  EXPECT_EQ(stutter.step(-1, 17)[6], 1.0f);  // only two tokens so far
  Monitor third(5);
  third.step(-1, 6561);
  third.step(-1, 17);
  EXPECT_EQ(third.step(-1, 17)[6], 32768.0f);
}

}  // namespace chatterbox_sampling_test
}  // namespace
}  // namespace sonveil
