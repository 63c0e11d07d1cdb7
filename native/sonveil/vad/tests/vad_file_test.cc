#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/tests/audio_test_support.h"
#include "sonveil/vad/testing/energy_vad_model.h"
#include "sonveil/vad/vad_manager.h"

namespace sonveil {
namespace {
namespace vad_file_test {

using testing::TempDir;

constexpr double kRate = 44100.0;

// 7.168 s of 44.1 kHz stereo: tone bursts over 16 kHz chunks 4-7 and 12-19 (1.024-2.048 s
// and 3.072-5.12 s), silence elsewhere.
std::vector<std::vector<float>> burstChannels() {
  const auto frames = static_cast<std::size_t>(std::llround(7.168 * kRate));
  std::vector<float> left(frames, 0.0f);
  for (auto [from, to] : {std::pair{1.024, 2.048}, std::pair{3.072, 5.12}}) {
    const auto begin = static_cast<std::size_t>(std::llround(from * kRate));
    const auto end = static_cast<std::size_t>(std::llround(to * kRate));
    const auto t = testing::tone(440, 0.5, kRate, end - begin);
    std::copy(t.begin(), t.end(), left.begin() + static_cast<std::ptrdiff_t>(begin));
  }
  return {left, left};
}

class VadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeAudioFile(dir_ / "bursts.wav", burstChannels(), static_cast<int>(kRate));
    manager_ = std::make_shared<VadManager>(
        VadConfig::defaultConfig(),
        coreml::MLModel::load(testing::writeEnergyVadModel(dir_ / "vad.mlmodelc")));
  }
  TempDir dir_;
  std::shared_ptr<VadManager> manager_;
};

void expectBurstSegments(const std::vector<VadSegment>& segments) {
  // Chunks 4-7 and 12-19, each padded by 1600 samples (0.1 s).
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_DOUBLE_EQ(segments[0].startTime, 14784 / 16000.0);
  EXPECT_DOUBLE_EQ(segments[0].endTime, 34368 / 16000.0);
  EXPECT_DOUBLE_EQ(segments[1].startTime, 47552 / 16000.0);
  EXPECT_DOUBLE_EQ(segments[1].endTime, 83520 / 16000.0);
}

TEST_F(VadFileTest, SegmentsAConvertedStereoFile) {
  const std::vector<VadResult> results = manager_->process(dir_ / "bursts.wav");
  ASSERT_GE(results.size(), 28u);
  const auto samples = AudioConverter().resampleAudioFile(dir_ / "bursts.wav");
  expectBurstSegments(manager_->segmentSpeech(results, static_cast<std::int64_t>(samples.size()),
                                              VadSegmentationConfig::defaultConfig()));

  expectBurstSegments(manager_->segmentSpeech(samples, VadSegmentationConfig::defaultConfig()));
  const auto slices =
      manager_->segmentSpeechAudio(samples, VadSegmentationConfig::defaultConfig());
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0].size(), 34368u - 14784u);
  EXPECT_EQ(slices[1].size(), 83520u - 47552u);
}

TEST_F(VadFileTest, ConvertsBuffersNotInTheModelFormat) {
  const AudioPCMBuffer stereo = AudioPCMBuffer::fromChannels(burstChannels(), kRate);
  const std::vector<VadResult> fromBuffer = manager_->process(stereo);
  const std::vector<VadResult> fromFile = manager_->process(dir_ / "bursts.wav");
  ASSERT_EQ(fromBuffer.size(), fromFile.size());
  for (std::size_t i = 0; i < fromFile.size(); ++i) {
    EXPECT_EQ(fromBuffer[i].isVoiceActive, fromFile[i].isVoiceActive) << "chunk " << i;
  }

  const auto mono = AudioPCMBuffer::fromChannels({std::vector<float>(5000, 0.0f)}, 16000);
  EXPECT_EQ(manager_->process(mono).size(), 2u);
}

TEST_F(VadFileTest, StreamsAFileWithTheSameBoundaries) {
  const auto samples = AudioConverter().resampleAudioFile(dir_ / "bursts.wav");
  VadStreamState state = manager_->makeStreamState();
  std::vector<VadStreamEvent> events;
  for (std::size_t i = 0; i < samples.size(); i += 4096) {
    const std::size_t n = std::min<std::size_t>(4096, samples.size() - i);
    const VadStreamResult r = manager_->processStreamingChunk(
        std::span<const float>(samples).subspan(i, n), state,
        VadSegmentationConfig::defaultConfig(), true, 3);
    if (r.event) events.push_back(*r.event);
    state = r.state;
  }
  EXPECT_EQ(state.processedSamples, static_cast<std::int64_t>(samples.size()));
  using Kind = VadStreamEvent::Kind;
  const std::vector<VadStreamEvent> expected = {{Kind::speechStart, 14784, 0.924},
                                                {Kind::speechEnd, 34368, 2.148},
                                                {Kind::speechStart, 47552, 2.972},
                                                {Kind::speechEnd, 83520, 5.22}};
  EXPECT_EQ(events, expected);
}

TEST_F(VadFileTest, PassesConverterErrorsOn) {
  testing::writeBytes(dir_ / "broken.wav", "RIFF not really");
  EXPECT_THROW(manager_->process(dir_ / "broken.wav"), AudioFileError);
}

}  // namespace vad_file_test
}  // namespace
}  // namespace sonveil
