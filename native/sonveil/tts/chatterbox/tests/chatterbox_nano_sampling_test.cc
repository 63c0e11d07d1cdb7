#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_nano_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_output_capacity.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_synthesizer.h"

namespace sonveil {
namespace {
namespace chatterbox_nano_sampling_test {

using Capacity = ChatterboxNanoOutputCapacity;
using Logits = std::vector<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ChatterboxNanoOutputCapacity, BucketsAndBudgets) {
  struct Case {
    Capacity capacity;
    int64_t prompt, budget;
  };
  for (const auto& c : std::vector<Case>{{Capacity::standard, 0, 497},
                                         {Capacity::extended, 0, 997},
                                         {Capacity::standard, 150, 347},
                                         {Capacity::extended, 150, 847},
                                         {Capacity::standard, 497, 0},
                                         {Capacity::standard, 600, 0},
                                         {Capacity::extended, 500, 497}}) {
    EXPECT_EQ(c.capacity.generationBudget(c.prompt), c.budget) << c.capacity.rawValue() << " " << c.prompt;
  }
  EXPECT_EQ(Capacity(Capacity::extended).flowTokenBucket(), 1000);
  EXPECT_EQ(Capacity(Capacity::extended).melFrameBucket(), 2000);
  EXPECT_EQ(Capacity(Capacity::standard).melFrameBucket(), ChatterboxNanoConstants::melFrameBucket);
  EXPECT_EQ(Capacity::fromRawValue("extended"), Capacity::extended);
  EXPECT_FALSE(Capacity::fromRawValue("Extended"));
  EXPECT_FALSE(Capacity::fromRawValue(""));
  std::unordered_set<Capacity> set{Capacity::standard, Capacity::extended, Capacity::standard};
  EXPECT_EQ(set.size(), 2u);
}

// The sampler's choice and the logits it left.
struct Sampled {
  int64_t token;
  Logits logits;
};

Sampled sample(Logits logits, std::vector<int64_t> history, float temperature, int64_t topK, float topP, float penalty,
               uint64_t seed = 1) {
  SplitMix64 rng(seed);
  const int64_t t = ChatterboxNanoSynthesizer::sample(logits, history, temperature, topK, topP, penalty, rng);
  return {t, logits};
}

TEST(ChatterboxNanoSampler, TopKAndTopP) {
  // Top-k 1 with a unique largest logit: that token whatever the draw.
  for (uint64_t seed = 0; seed < 8; ++seed) EXPECT_EQ(sample({1, 5, 3}, {}, 1, 1, 1, 1, seed).token, 1);
  // A tie at the k-th value lets every tied token survive.
  auto tied = sample({2, 5, 5, 1}, {}, 1, 1, 1, 1);
  EXPECT_EQ(tied.logits, (Logits{-kInf, 5, 5, -kInf}));
  EXPECT_EQ(sample({4, 3, 3, 3, 1}, {}, 1, 2, 1, 1).logits, (Logits{4, 3, 3, 3, -kInf}));
  // topK 0 or at least the count skips the stage.
  EXPECT_EQ(sample({1, 2}, {}, 1, 0, 1, 1).logits, (Logits{1, 2}));
  EXPECT_EQ(sample({1, 2}, {}, 1, 2, 1, 1).logits, (Logits{1, 2}));

  // Top-p 0.95 with one token at 96 %: only it stays.
  const float big = std::log(0.96f / 0.01f);
  auto nucleus = sample({0, big, 0, 0, 0}, {}, 1, 0, 0.95f, 1);
  EXPECT_EQ(nucleus.logits, (Logits{-kInf, big, -kInf, -kInf, -kInf}));
  EXPECT_EQ(nucleus.token, 1);
  // Two equal tokens at the boundary where one suffices: the lower id stays.
  auto boundary = sample({0, 3, 3}, {}, 1, 0, 0.4f, 1);
  EXPECT_EQ(boundary.logits, (Logits{-kInf, 3, -kInf}));
}

TEST(ChatterboxNanoSampler, PenaltyTemperatureAndDraw) {
  // Penalty once per distinct id, and never for a removed token.
  auto penalised = sample({2, -2, 3, 1}, {0, 0, 1, 3}, 1, 3, 1, 2.0f);
  EXPECT_EQ(penalised.logits, (Logits{1, -kInf, 3, 0.5f}));  // -2 fell to top-k
  // Temperature 0, a negative one and NaN leave the logits as they are; 0.5 doubles them.
  for (float t : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(sample({1, 2}, {}, t, 0, 1, 1).logits, (Logits{1, 2}));
  }
  EXPECT_EQ(sample({1, 2}, {}, 0.5f, 0, 1, 1).logits, (Logits{2, 4}));
  // All removed: the draw gives 0 (and still takes one value of the generator).
  SplitMix64 rng(5), probe(5);
  Logits removed{-kInf, -kInf};
  EXPECT_EQ(ChatterboxNanoSynthesizer::sample(removed, {}, 0.8f, 1000, 0.95f, 1.2f, rng), 0);
  probe.next();
  EXPECT_EQ(rng.state(), probe.state());
  // Plain softmax draw: two equal weights pick the first when u * 2 <= 1.
  for (uint64_t seed = 0; seed < 12; ++seed) {
    SplitMix64 u(seed);
    const float x = 2.0f * static_cast<float>(u.uniform());
    EXPECT_EQ(sample({0.5f, 0.5f}, {}, 1, 6563, 1, 1, seed).token, x - 1.0f <= 0 ? 0 : 1) << seed;
  }
}

}  // namespace chatterbox_nano_sampling_test
}  // namespace
}  // namespace sonveil
