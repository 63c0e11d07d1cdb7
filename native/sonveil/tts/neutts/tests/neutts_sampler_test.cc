#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "sonveil/tts/neutts/neutts_synthesizer.h"

namespace sonveil {
namespace {
namespace neutts_sampler_test {

int64_t draw(const std::vector<float>& logits, int64_t k, float temperature, std::optional<int64_t> excluding,
             SplitMix64& rng) {
  return NeuTtsSynthesizer::sampleTopK(logits, k, temperature, excluding, rng);
}

TEST(NeuTtsSampleTopK, GreedyCasesStillTakeOneDraw) {
  for (auto [k, temperature] : std::vector<std::pair<int64_t, float>>{{1, 1.0f}, {3, 0.0f}, {3, -2.0f}, {3, 1e-7f}}) {
    SplitMix64 rng(0), probe(0);
    EXPECT_EQ(draw({1, 3, 2.999f, 3}, k, temperature, std::nullopt, rng), 1) << k << " " << temperature;
    probe.next();
    EXPECT_EQ(rng.state(), probe.state());
  }
}

TEST(NeuTtsSampleTopK, ExclusionAndSlotOrder) {
  SplitMix64 rng(4);
  for (int i = 0; i < 20; ++i) EXPECT_NE(draw({0, 9, 1, 50, 2}, 2, 1.0f, 3, rng), 3);
  // NaN temperature: no weight is positive, slot 0 comes back and no draw is taken. Slot 0
  // holds the last refill of the lowest slot: here id 2.
  SplitMix64 nanRng(9), probe(9);
  EXPECT_EQ(draw({1, 2, 3}, 2, std::numeric_limits<float>::quiet_NaN(), std::nullopt, nanRng), 2);
  EXPECT_EQ(nanRng.state(), probe.state());
  // Equal scores never replace: with k = 2 over four equal logits the first two stay.
  SplitMix64 flat(1);
  for (int i = 0; i < 10; ++i) {
    const int64_t t = draw({0, 0, 0, 0}, 2, 1.0f, std::nullopt, flat);
    EXPECT_TRUE(t == 0 || t == 1) << t;
  }
}

}  // namespace neutts_sampler_test
}  // namespace
}  // namespace sonveil
