#include "sonveil/tts/luxtts/luxtts_continuation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sonveil {
namespace {
namespace luxtts_continuation_test {

namespace K = LuxTtsContinuation;

TEST(LuxTtsContinuation, SinglePassAndSpanSize) {
  EXPECT_FALSE(K::fitsSinglePass(103, 1, 1, 1.0));
  EXPECT_TRUE(K::fitsSinglePass(100, 0, 155, 1.0));    // 255 tokens with the pad slot: the most
  EXPECT_FALSE(K::fitsSinglePass(100, 0, 156, 1.0));   // 257
  EXPECT_TRUE(K::fitsSinglePass(40, 0, 30, 1.0));      // no prompt frames: the synthesizer decides
  EXPECT_TRUE(K::fitsSinglePass(40, 300, 30, 1.0));    // 400 generated frames fit the 555 bucket
  EXPECT_FALSE(K::fitsSinglePass(60, 300, 30, 1.0));   // 600 do not
  EXPECT_FALSE(K::fitsSinglePass(10, 1000, 10, 1.0));  // 2000 frames in all

  EXPECT_EQ(K::maxSpanTokens(300, 30, 1.0), 46);
  EXPECT_EQ(K::maxSpanTokens(300, 250, 1.0), 5);
  EXPECT_EQ(K::maxSpanTokens(1000000, 1, 1.0), 1);
  EXPECT_EQ(K::maxSpanTokens(0, 30, 1.0), 102);
}

TEST(LuxTtsContinuation, BalancedSplit) {
  std::vector<int64_t> tokens(250, 1);
  const auto plain = K::chunks(tokens, 100, {});
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].size(), 83u);
  EXPECT_EQ(plain[1].size(), 84u);  // ends at 167
  EXPECT_EQ(plain[2].size(), 83u);

  // Boundary tokens (0) at 70 and 90: the first span ends after the nearer one (ideal end 83).
  tokens[69] = 0;
  tokens[89] = 0;
  tokens[180] = 0;
  const auto cut = K::chunks(tokens, 100, {0});
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0].size(), 90u);
  EXPECT_EQ(cut[0].back(), 0);
  EXPECT_EQ(cut[1].size(), 91u);  // ideal 170 (80 left for 2 spans), boundary at 181
  EXPECT_EQ(cut[2].size(), 69u);

  EXPECT_TRUE(K::chunks({}, 5, {}).empty());
  EXPECT_EQ(K::chunks({1, 2, 3}, 5, {}).size(), 1u);
  // A tie picks the earlier end.
  EXPECT_EQ(K::nearestBoundaryEnd({0, 1, 0, 1, 1}, 1, 2, 5, 1, {0}), 1);
  EXPECT_EQ(K::nearestBoundaryEnd({1, 1, 1, 1, 1}, 3, 2, 4, 1, {0}), 3);
}

TEST(LuxTtsContinuation, PauseBookkeeping) {
  const K::TokenSet pause{7};          // comma
  const K::TokenSet boundary{7, 9};    // comma and space
  EXPECT_EQ(K::expectedPauseCount({1, 7, 9, 2, 7, 9}, pause, boundary), 1);
  EXPECT_EQ(K::expectedPauseCount({7, 9}, pause, boundary), 0);
  EXPECT_TRUE(K::endsWithPausePunctuation({1, 7, 9, 9}, pause, boundary));
  EXPECT_FALSE(K::endsWithPausePunctuation({1, 7, 2, 9}, pause, boundary));
  EXPECT_FALSE(K::endsWithPausePunctuation({9}, pause, boundary));

  EXPECT_EQ(K::textPausePositions("abcd...hij"), std::vector<double>{0.4});
  EXPECT_EQ(K::textPausePositions("abcd\u2026fghij"), std::vector<double>{0.4});
  EXPECT_TRUE(K::textPausePositions("a.b").empty());
  EXPECT_TRUE(K::textPausePositions("a..").empty());
  EXPECT_EQ(K::textPausePositions("(a)"), (std::vector<double>{0.0, 2.0 / 3}));

  EXPECT_EQ(K::spanPauseAllowances({10, 10}, {0.25, 0.5, 0.99}), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(K::spanPauseAllowances({0, 0}, {0.5}), (std::vector<int64_t>{0, 0}));
  EXPECT_TRUE(K::spanPauseAllowances({}, {0.5}).empty());
}

// 48 kHz audio: speech windows of a 440 Hz tone and silent windows, 480 samples each.
std::vector<float> windows(const std::vector<std::pair<bool, int>>& pattern) {
  std::vector<float> out;
  for (const auto& [voiced, count] : pattern) {
    for (int i = 0; i < count * 480; ++i) {
      out.push_back(voiced ? 0.5f * std::sin(static_cast<float>(out.size()) * 0.0576f) : 0.0f);
    }
  }
  return out;
}

TEST(LuxTtsContinuation, SpeechRunsAndPauses) {
  EXPECT_TRUE(K::speechRuns(std::vector<float>(48000, 0.0f), 48000).runs.empty());
  EXPECT_TRUE(K::speechRuns({}, 48000).runs.empty());
  EXPECT_TRUE(K::speechRuns(windows({{false, 10}, {true, 4}, {false, 10}}), 48000).runs.empty());  // 40 ms

  const auto seven = K::speechRuns(windows({{true, 10}, {false, 7}, {true, 10}}), 48000);
  EXPECT_EQ(seven.windowSize, 480);
  EXPECT_EQ(seven.runs, (std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {17, 27}}));
  EXPECT_EQ(K::innerPauseCount(seven, 48000), 0);
  const auto eight = K::speechRuns(windows({{false, 3}, {true, 10}, {false, 8}, {true, 10}, {false, 20}}), 48000);
  EXPECT_EQ(K::innerPauseCount(eight, 48000), 1);

  // Trimming keeps 30 ms around the speech.
  EXPECT_EQ(K::speechSlice(eight, 51 * 480, 48000, true, true), (std::pair<int64_t, int64_t>{3 * 480 - 1440, 31 * 480 + 1440}));
  EXPECT_EQ(K::speechSlice(eight, 51 * 480, 48000, false, false), (std::pair<int64_t, int64_t>{0, 51 * 480}));
  EXPECT_EQ(K::speechSlice({}, 100, 48000, true, true), (std::pair<int64_t, int64_t>{0, 100}));
}

TEST(LuxTtsContinuation, CrossfadeJoin) {
  std::vector<float> out{1, 1, 1};
  K::appendWithCrossfade(std::vector<float>{0, 0, 0, 5, 6}, out, 1440);
  EXPECT_EQ(out, (std::vector<float>{1, 0.5f, 0, 5, 6}));

  std::vector<float> empty;
  K::appendWithCrossfade(std::vector<float>{2, 3}, empty, 1440);
  EXPECT_EQ(empty, (std::vector<float>{2, 3}));
  std::vector<float> one{4};
  K::appendWithCrossfade(std::vector<float>{2, 3}, one, 1440);
  EXPECT_EQ(one, (std::vector<float>{3, 3}));
  std::vector<float> none{4};
  K::appendWithCrossfade(std::vector<float>{2, 3}, none, 0);
  EXPECT_EQ(none, (std::vector<float>{4, 2, 3}));
}

}  // namespace luxtts_continuation_test
}  // namespace
}  // namespace sonveil
