#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/sortformer_features.h"

namespace sonveil {
namespace {
namespace sortformer_features_test {

std::vector<float> speechLike(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = 0.3f * std::sin(0.07f * static_cast<float>(i)) * std::sin(0.0009f * static_cast<float>(i)) + noise(random);
  }
  return out;
}

TEST(SortformerFeaturesTest, LiveStreamInAnyPiecesEqualsTheLoader) {
  const SortformerConfig& config = SortformerConfig::defaults();
  const std::vector<float> audio = speechLike(40000, 3);
  SortformerFeatureLoader loader(config, audio);
  std::vector<SortformerFeatureLoader::Chunk> expected;
  while (auto chunk = loader.next()) expected.push_back(*chunk);
  ASSERT_EQ(expected.size(), 4u);

  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> piece(1, 3000);
    SortformerMelStream stream(config);
    std::vector<SortformerMelWindow> windows;
    for (std::size_t at = 0; at < audio.size();) {
      const std::size_t n = std::min(piece(random), audio.size() - at);
      stream.appendSamples(std::span(audio).subspan(at, n));
      stream.preprocessAudioToFeatures();
      while (auto w = stream.nextChunkFeatures()) windows.push_back(*w);
      at += n;
    }
    stream.padAndEmitRemainingMel();
    while (auto w = stream.nextChunkFeatures()) windows.push_back(*w);
    EXPECT_EQ(stream.melFramesEmitted(), loader.featLength());
    ASSERT_EQ(windows.size(), expected.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
      EXPECT_EQ(windows[i].melLength, expected[i].chunkLength);
      EXPECT_EQ(windows[i].mel, expected[i].chunkFeatures) << "window " << i;
    }
  }
}

TEST(SortformerFeaturesTest, FrameAvailability) {
  struct Case {
    std::size_t samples;
    std::int64_t frames;
  };
  for (const Case& c : std::vector<Case>{{199, 0}, {200, 1}, {360, 2}, {16680, 104}}) {
    SortformerMelStream stream(SortformerConfig::defaults());
    stream.appendSamples(std::vector<float>(c.samples, 0.1f));
    stream.preprocessAudioToFeatures();
    EXPECT_EQ(stream.melFramesEmitted(), c.frames) << c.samples;
  }
}

TEST(SortformerFeaturesTest, WindowsOfTheDefaultPreset) {
  SortformerMelStream stream(SortformerConfig::defaults());
  const std::vector<float> audio = speechLike(25600, 5);  // 1.6 s
  stream.appendSamples(std::span(audio).first(16679));
  stream.preprocessAudioToFeatures();
  EXPECT_FALSE(stream.nextChunkFeatures());
  stream.appendSamples(std::span(audio).subspan(16679, 1));
  stream.preprocessAudioToFeatures();
  const auto first = stream.nextChunkFeatures();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->melLength, 104);

  stream.appendSamples(std::span(audio).subspan(16680));
  stream.preprocessAudioToFeatures();
  const auto second = stream.nextChunkFeatures();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->melLength, 112);  // frames 40..<152

  stream.padAndEmitRemainingMel();
  EXPECT_EQ(stream.melFramesEmitted(), (25600 + 112) / 160 + 1);  // 161
  EXPECT_FALSE(stream.nextChunkFeatures());  // frames 152..<161 reach no window
  stream.padAndEmitRemainingMel();
  EXPECT_EQ(stream.melFramesEmitted(), 161);
  EXPECT_TRUE(stream.melInputExhausted());

  SortformerFeatureLoader loader(SortformerConfig::defaults(), audio);
  std::vector<SortformerFeatureLoader::Chunk> chunks;
  while (auto c = loader.next()) chunks.push_back(*c);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].chunkFeatures, first->mel);
  EXPECT_EQ(chunks[1].chunkFeatures, second->mel);
  EXPECT_EQ(chunks[1].leftOffset, 8);
  EXPECT_EQ(chunks[1].rightOffset, 56);
  EXPECT_EQ(loader.numChunks(), 2);

  SortformerFeatureLoader empty(SortformerConfig::defaults(), {});
  EXPECT_EQ(empty.featLength(), 0);
  EXPECT_EQ(empty.featSeqLength(), 1);
  EXPECT_FALSE(empty.next());
}

TEST(SortformerFeaturesTest, StreamResetStartsOver) {
  SortformerMelStream stream(SortformerConfig::defaults());
  stream.appendSamples(std::vector<float>(5000, 0.2f));
  stream.preprocessAudioToFeatures();
  stream.padAndEmitRemainingMel();
  stream.reset();
  EXPECT_EQ(stream.audioBuffer(), std::vector<float>(256, 0.0f));
  EXPECT_EQ(stream.melFramesEmitted(), 0);
  EXPECT_EQ(stream.realSamplesReceived(), 0);
  EXPECT_FALSE(stream.melInputExhausted());
  EXPECT_TRUE(stream.featureBuffer().empty());
}

}  // namespace sortformer_features_test
}  // namespace
}  // namespace sonveil
