#include "sonveil/tts/kokoro/devezi_rir_synthesis_result.h"

#include <gtest/gtest.h>

namespace sonveil {
namespace {
namespace devezi_rir_synthesis_result_test {

DeveziRirSynthesisResult result(std::vector<float> samples, std::vector<std::int32_t> ids, bool fast, double ms) {
  DeveziRirSynthesisResult r;
  r.samples = std::move(samples);
  r.inputIds = ids;
  r.predictedDurations.assign(ids.size(), 2);
  r.encoderTokens = static_cast<std::int64_t>(ids.size());
  r.acousticFrames = 2 * r.encoderTokens;
  r.timings.albert = ms;
  r.timings.generator = 2 * ms;
  r.usedFastVocoder = fast;
  r.normalizedText = "text";
  r.phonemes = "phonemes";
  return r;
}

TEST(DeveziRirSynthesisResultTest, StagesAndTimings) {
  std::vector<std::string> raws;
  for (DeveziRirStage s : DeveziRirStage::allCases()) {
    raws.emplace_back(s.rawValue());
    EXPECT_EQ(DeveziRirStage::fromRawValue(s.rawValue()), s);
  }
  EXPECT_EQ(raws, (std::vector<std::string>{"albert", "postAlbert", "alignment", "prosody", "noise", "vocoder", "tail"}));
  EXPECT_FALSE(DeveziRirStage::fromRawValue("Albert").has_value());
  EXPECT_EQ(DeveziRirStage(DeveziRirStage::prosody).bundleName(), "KokoroProsody_v2.mlmodelc");
  EXPECT_EQ(DeveziRirStage(DeveziRirStage::albert).bundleName(), "KokoroAlbert.mlmodelc");

  DeveziRirStageTimings t;
  EXPECT_EQ(t.totalMs(), 0);
  t.decoder = 3.5;
  t.generator = 1.5;
  EXPECT_EQ(t.totalMs(), 5);
}

TEST(DeveziRirSynthesisResultTest, Concatenating) {
  const auto none = DeveziRirSynthesisResult::concatenating({});
  EXPECT_TRUE(none.samples.empty());
  EXPECT_EQ(none.sampleRate, 24000);
  EXPECT_FALSE(none.usedFastVocoder);
  EXPECT_FALSE(none.normalizedText.has_value());
  EXPECT_EQ(none.timings, DeveziRirStageTimings());

  const auto fast = result({0.1f, 0.2f}, {0, 5, 0}, true, 1.0);
  const auto one = DeveziRirSynthesisResult::concatenating({fast});
  EXPECT_EQ(one.samples, fast.samples);
  EXPECT_EQ(one.inputIds, fast.inputIds);
  EXPECT_EQ(one.timings, fast.timings);
  EXPECT_TRUE(one.usedFastVocoder);
  EXPECT_FALSE(one.normalizedText.has_value());
  EXPECT_EQ(one.phonemes, "");

  auto slow = result({0.3f}, {0, 7, 8, 0}, false, 2.0);
  slow.sampleRate = 22050;  // rates are not compared: the first one wins
  const auto both = DeveziRirSynthesisResult::concatenating({fast, slow});
  EXPECT_EQ(both.samples, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(both.inputIds, (std::vector<std::int32_t>{0, 5, 0, 0, 7, 8, 0}));
  EXPECT_EQ(both.predictedDurations.size(), 7u);
  EXPECT_EQ(both.encoderTokens, 7);
  EXPECT_EQ(both.acousticFrames, 14);
  EXPECT_EQ(both.sampleRate, 24000);
  EXPECT_EQ(both.timings.albert, 3.0);
  EXPECT_EQ(both.timings.totalMs(), 9.0);
  EXPECT_FALSE(both.usedFastVocoder);
}

TEST(DeveziRirSynthesisResultTest, DurationSeconds) {
  DeveziRirSynthesisResult r;
  EXPECT_EQ(r.durationSeconds(), 0.0);
  r.samples.assign(48000, 0.0f);
  EXPECT_EQ(r.durationSeconds(), 2.0);
}

}  // namespace devezi_rir_synthesis_result_test
}  // namespace
}  // namespace sonveil
