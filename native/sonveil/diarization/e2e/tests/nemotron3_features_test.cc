#include <random>

#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/nemotron3_features.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"

namespace sonveil {
namespace {
namespace nemotron3_features_test {

std::vector<Nemotron3Window> loaderWindows(const Nemotron3Config& config, const std::vector<float>& audio) {
  AudioMelSpectrogram mel = makeNemotron3MelSpectrogram(0.97f);
  auto spectrogram = mel.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  Nemotron3FeatureLoader loader(config, std::move(spectrogram.mel), spectrogram.melLength, spectrogram.melLength);
  std::vector<Nemotron3Window> out;
  while (auto w = loader.next()) out.push_back(*w);
  return out;
}

void expectSameWindows(const std::vector<Nemotron3Window>& a, const std::vector<Nemotron3Window>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].length, b[i].length);
    EXPECT_EQ(a[i].leftOffset, b[i].leftOffset);
    EXPECT_EQ(a[i].rightOffset, b[i].rightOffset);
    EXPECT_EQ(a[i].features, b[i].features);
  }
}

TEST(Nemotron3FrontendTest, FramesAndTheFirstWindows) {
  const Nemotron3Config& low = Nemotron3Config::low();
  Nemotron3StreamingFrontend frontend(low);
  frontend.append(std::vector<float>(255, 0.1f));
  EXPECT_FALSE(frontend.nextChunk(false));
  EXPECT_EQ(frontend.melFramesComputed(), 0);
  frontend.append(std::vector<float>(1, 0.1f));
  EXPECT_FALSE(frontend.nextChunk(false));
  EXPECT_EQ(frontend.melFramesComputed(), 1);

  // The first low window needs 72 core + 32 right-context frames: sample 16736.
  Nemotron3StreamingFrontend stream(low);
  const auto audio = testing::nemotron3Tone(2, 2.0);
  stream.append(std::span(audio).first(16735));
  EXPECT_FALSE(stream.nextChunk(false));
  EXPECT_EQ(stream.melFramesComputed(), 103);
  stream.append(std::span(audio).subspan(16735, 1));
  const auto first = stream.nextChunk(false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->length, 104);
  EXPECT_EQ(first->leftOffset, 0);
  EXPECT_EQ(first->rightOffset, 32);
  EXPECT_EQ(first->features.size(), static_cast<size_t>(low.chunkMelFrames() * 128));
  EXPECT_EQ(stream.nextCoreMel(), 72);

  // A final call on 1000 samples: 7 frames, one window.
  Nemotron3StreamingFrontend shortStream(low);
  shortStream.append(std::span(audio).first(1000));
  const auto only = shortStream.nextChunk(true);
  ASSERT_TRUE(only);
  EXPECT_EQ(shortStream.melFramesComputed(), 7);
  EXPECT_EQ(only->length, 7);
  EXPECT_EQ(only->rightOffset, 0);
  EXPECT_EQ(only->features.size(), static_cast<size_t>(low.chunkMelFrames() * 128));
  EXPECT_FALSE(shortStream.nextChunk(true));
  EXPECT_FALSE(shortStream.nextChunk(true));
}

TEST(Nemotron3FrontendTest, AnyPieceSizeGivesTheLoadersWindows) {
  // A left context makes the window cutting keep earlier frames.
  Nemotron3Config config = Nemotron3Config::veryLow();
  config.chunkLeftContext = 2;
  const auto audio = testing::nemotron3Tone(5, 1.7, 3);
  const auto expected = loaderWindows(config, audio);
  ASSERT_GE(expected.size(), 3u);
  for (size_t piece : {size_t{1}, size_t{160}, size_t{777}, size_t{4096}, audio.size()}) {
    SCOPED_TRACE(piece);
    Nemotron3StreamingFrontend frontend(config);
    std::vector<Nemotron3Window> windows;
    for (size_t at = 0; at < audio.size(); at += piece) {
      frontend.append(std::span(audio).subspan(at, std::min(piece, audio.size() - at)));
      while (auto w = frontend.nextChunk(false)) windows.push_back(*w);
    }
    while (auto w = frontend.nextChunk(true)) windows.push_back(*w);
    expectSameWindows(windows, expected);
    // Memory stays bounded: only the current window's frames and one frame's samples remain.
    EXPECT_LE(frontend.bufferedSamples(), 560u);
    EXPECT_LE(frontend.cachedMelValues(), static_cast<size_t>(config.chunkMelFrames() * 128));
  }
  Nemotron3StreamingFrontend reused(config);
  reused.append(audio);
  while (reused.nextChunk(true)) {
  }
  reused.reset();
  EXPECT_EQ(reused.samplesReceived(), 0);
  EXPECT_EQ(reused.melFramesComputed(), 0);
  EXPECT_FALSE(reused.nextChunk(true));
}

TEST(Nemotron3FrontendTest, LoaderOnExactlyOneCore) {
  const Nemotron3Config& low = Nemotron3Config::low();
  Nemotron3FeatureLoader loader(low, std::vector<float>(72 * 128, 1.0f), 72, 72);
  const auto window = loader.next();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->length, 72);
  EXPECT_EQ(window->rightOffset, 0);
  EXPECT_FALSE(loader.next());
}

}  // namespace nemotron3_features_test
}  // namespace
}  // namespace sonveil
