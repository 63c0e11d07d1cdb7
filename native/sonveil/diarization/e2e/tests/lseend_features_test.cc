#include <gtest/gtest.h>

#include "sonveil/diarization/e2e/lseend_features.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"

namespace sonveil {
namespace {
namespace lseend_features_test {

std::vector<float> iota(int from, int count) {
  std::vector<float> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = static_cast<float>(from + i);
  return out;
}

TEST(StreamingChunkQueueTest, WindowsWithContext) {
  StreamingChunkQueue q(2, 1, 1, 1);
  EXPECT_EQ(q.buffer, std::vector<float>{0.0f});
  q.append(iota(1, 7));
  EXPECT_EQ(q.readyChunks(), 3);
  EXPECT_EQ(*q.popNextChunk(), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(*q.popNextChunk(), (std::vector<float>{2, 3, 4, 5}));
  EXPECT_EQ(*q.popNextChunk(), (std::vector<float>{4, 5, 6, 7}));
  EXPECT_FALSE(q.popNextChunk());
  q.reset();
  EXPECT_EQ(q.head, 0);
  EXPECT_EQ(q.buffer, std::vector<float>{0.0f});

  // 2.5 chunks beyond the context: two chunks plus context out, half a chunk plus context stays.
  StreamingChunkQueue all(4, 1, 1, 1);
  all.append(iota(1, 11));
  const auto window = all.popAllChunks();
  ASSERT_TRUE(window);
  EXPECT_EQ(*window, iota(0, 10));
  EXPECT_EQ(all.unreadFloats(), 4);
  EXPECT_EQ(all.readyChunks(), 0);
  EXPECT_FALSE(all.popAllChunks());

  // Frames of several floats; a window of one frame that advances by one frame.
  StreamingChunkQueue frames(1, 0, 0, 3);
  frames.append(iota(0, 6));
  EXPECT_EQ(*frames.popNextChunk(), iota(0, 3));
  EXPECT_EQ(*frames.popNextChunk(), iota(3, 3));
}

TEST(LSEENDFeatureProviderTest, FirstChunkAndMask) {
  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  LSEENDFeatureProvider provider(m);
  const auto audio = testing::lseendSpeakerBursts(m, 0, 1.0);
  // 1376 samples make one audio chunk: 8 mel frames, two short of a first window.
  provider.enqueueAudio(std::span(audio).first(1376), std::nullopt, true);
  EXPECT_EQ(provider.melQueue().unreadFloats(), (3 + 8) * 12);
  EXPECT_EQ(provider.emitNextChunk(), nullptr);
  provider.enqueueAudio(std::span(audio).subspan(1376, 1280), std::nullopt, true);
  EXPECT_EQ(provider.readyChunks(), 1);
  LSEENDInput* first = provider.emitNextChunk();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->warmupFrames(), 2);
  EXPECT_EQ(first->decoderMask()->toFloatVector(), (std::vector<float>{0, 0, 1, 1}));
  // The left context is zeros; the first real frame is normalised by its own mean.
  const auto mel = first->melFeatures()->toFloatVector();
  for (int b = 0; b < 12; ++b) {
    EXPECT_EQ(mel[b], 0.0f);
    EXPECT_EQ(mel[3 * 12 + b], 0.0f);
  }
  provider.enqueueAudio(std::span(audio).subspan(2656, 1280), std::nullopt, true);
  LSEENDInput* second = provider.emitNextChunk();
  ASSERT_EQ(second, first);  // one reused input
  EXPECT_EQ(second->warmupFrames(), 0);
  EXPECT_EQ(second->decoderMask()->toFloatVector(), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(provider.flushSampleCount(), 160 * (2 * 2 + 3) + 256);
}

// Queue and flush sizes multiply metadata fields: unbounded ones are refused first.
TEST(LSEENDFeatureProviderTest, RefusesMetadataThatFailsValidation) {
  LSEENDMetadata m = testing::smallLSEENDMetadata();
  m.chunkSize = std::int64_t{1} << 62;
  m.subsampling = 4;
  EXPECT_THROW(LSEENDFeatureProvider provider(m), LSEENDError);
}

TEST(LSEENDFeatureProviderTest, EnqueueEdgeCases) {
  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  LSEENDFeatureProvider provider(m);
  provider.enqueueAudio({}, 8000.0, true);
  provider.enqueueAudio({}, std::nullopt, true);
  EXPECT_EQ(provider.audioQueue().unreadFloats(), 256);
  const std::vector<float> samples(100, 0.25f);
  provider.enqueueAudio(samples, 16000.0, false);  // the model's rate: unchanged
  EXPECT_EQ(provider.audioQueue().buffer.back(), 0.25f);
  EXPECT_EQ(provider.audioQueue().unreadFloats(), 356);
  provider.enqueueAudio(samples, 8000.0, false);  // resampled to twice as many
  EXPECT_NEAR(static_cast<double>(provider.audioQueue().unreadFloats()), 556.0, 2.0);
  EXPECT_THROW(provider.enqueueAudio(samples, -1.0, false), platform::Error);
  EXPECT_NEAR(static_cast<double>(provider.audioQueue().unreadFloats()), 556.0, 2.0);

  // Draining without flush appends whole chunks of silence and computes nothing.
  LSEENDFeatureProvider fresh(m);
  fresh.drainRightContextWithSilence(false);
  const auto q = fresh.audioQueue();
  EXPECT_EQ((q.unreadFloats() - q.contextFloats) % q.chunkFloats, 0);
  EXPECT_GE(q.unreadFloats(), 256 + fresh.flushSampleCount());
  EXPECT_EQ(fresh.melQueue().unreadFloats(), 3 * 12);
  fresh.drainRightContextWithSilence(true);
  EXPECT_GT(fresh.melQueue().unreadFloats(), 3 * 12);
  EXPECT_EQ(fresh.audioQueue().readyChunks(), 0);
}

TEST(LSEENDFeatureProviderTest, SnapshotRollbackAndReset) {
  const LSEENDMetadata m = testing::smallLSEENDMetadata();
  LSEENDFeatureProvider provider(m);
  const auto audio = testing::lseendSpeakerBursts(m, 1, 2.0);
  provider.enqueueAudio(std::span(audio).first(8000), std::nullopt, true);
  while (provider.emitNextChunk() != nullptr) {
  }
  provider.enqueueAudio(std::span(audio).subspan(8000, 4000), std::nullopt, true);
  auto snapshot = provider.takeSnapshot();
  LSEENDInput* input = provider.emitNextChunk();
  ASSERT_NE(input, nullptr);
  const auto expected = input->melFeatures()->toFloatVector();
  const auto expectedMask = input->decoderMask()->toFloatVector();
  input->state().encRetScale->setValue(0, 42.0);
  provider.enqueueAudio(std::span(audio).subspan(12000, 4000), std::nullopt, true);
  provider.emitNextChunk();

  provider.rollback(std::move(snapshot), false);
  input = provider.emitNextChunk();
  EXPECT_EQ(input->melFeatures()->toFloatVector(), expected);
  EXPECT_EQ(input->decoderMask()->toFloatVector(), expectedMask);
  EXPECT_EQ(input->state().encRetScale->value(0), 0.0);

  snapshot = provider.takeSnapshot();
  input->state().encRetScale->setValue(0, 7.0);
  provider.rollback(std::move(snapshot), true);
  EXPECT_EQ(provider.emitNextChunk()->state().encRetScale->value(0), 7.0);

  provider.reset();
  EXPECT_EQ(provider.cmnCount(), 0);
  EXPECT_EQ(provider.decoderMaskEnd(), 0);
  EXPECT_EQ(provider.audioQueue().unreadFloats(), 256);
  provider.enqueueAudio(std::span(audio).first(4000), std::nullopt, true);
  input = provider.emitNextChunk();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->state().encRetScale->value(0), 0.0);
  EXPECT_EQ(input->warmupFrames(), 2);
  const auto mel = input->melFeatures()->toFloatVector();
  for (int b = 0; b < 12; ++b) EXPECT_EQ(mel[3 * 12 + b], 0.0f);
}

}  // namespace lseend_features_test
}  // namespace
}  // namespace sonveil
