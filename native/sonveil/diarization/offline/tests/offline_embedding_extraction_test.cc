#include "sonveil/diarization/offline/offline_embedding_extraction.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/temp_dir.h"
#include "sonveil/diarization/offline/offline_diarization_error.h"
#include "sonveil/diarization/offline/offline_diarizer_models.h"
#include "sonveil/diarization/offline/testing/synthetic_models.h"

namespace sonveil {
namespace {
namespace offline_embedding_extraction_test {

namespace fs = std::filesystem;

TEST(WeightInterpolation, HalfFrameCentres) {
  const WeightInterpolation::InterpolationCoefficients up(4, 8);
  const std::vector<float> out = up.interpolate({0, 1, 2, 3});
  const std::vector<float> expected = {0, 0.25f, 0.75f, 1.25f, 1.75f, 2.25f, 2.75f, 3};
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]);
  EXPECT_EQ(WeightInterpolation::InterpolationCoefficients(1, 5).interpolate({0.7f}),
            std::vector<float>(5, 0.7f));
  EXPECT_TRUE(up.interpolate({}).empty());
  EXPECT_THROW(WeightInterpolation::InterpolationCoefficients(0, 3), OfflineDiarizationError);
}

class EmbeddingExtractionTest : public ::testing::Test {
 protected:
  static constexpr int kFrames = 10;  // 0.1 s frames in 1 s windows

  void SetUp() override {
    testing::writeOfflineDiarizerRepository(root_, 16000);
    models_ = OfflineDiarizerModels::load(root_, std::nullopt,
                                          OfflineDiarizerModels::localFolderLoader());
    config_ = OfflineDiarizerConfig::defaults();
    config_.segmentation.windowDurationSeconds = 1.0;
    config_.embedding.minSegmentDurationSeconds = 0.2;
  }

  OfflineEmbeddingExtractor extractor() const {
    return OfflineEmbeddingExtractor(models_.fbankModel, models_.embeddingModel,
                                     PLDATransform(models_.pldaRhoModel, models_.pldaPsi), config_);
  }

  // `chunks` windows at offsets 0, 1, 2, ... with the given per-frame slot weights.
  static SegmentationOutput segmentation(const std::vector<std::vector<std::vector<float>>>& chunks) {
    SegmentationOutput out;
    out.numChunks = static_cast<int64_t>(chunks.size());
    out.numFrames = kFrames;
    out.numSpeakers = 2;
    out.frameDuration = 0.1;
    out.speakerWeights = chunks;
    for (std::size_t i = 0; i < chunks.size(); ++i) out.chunkOffsets.push_back(static_cast<double>(i));
    return out;
  }

  static std::vector<std::vector<float>> frames(std::vector<float> slot0, std::vector<float> slot1) {
    std::vector<std::vector<float>> rows;
    for (std::size_t f = 0; f < slot0.size(); ++f) rows.push_back({slot0[f], slot1[f]});
    return rows;
  }

  ::platform::testing::TempDir tempDir_{"diar2-emb"};
  fs::path root_ = tempDir_.path();
  OfflineDiarizerModels models_;
  OfflineDiarizerConfig config_;
};

TEST_F(EmbeddingExtractionTest, MasksOverlapSilenceAndFrameRange) {
  const std::vector<float> audio = testing::syntheticVoice(0, 3.0);
  const SegmentationOutput seg = segmentation({
      // Slot 0 on frames 2..9, slot 1 only where slot 0 also speaks: slot 1 is rejected.
      frames({0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 0, 0, 0, 0}),
      // Silent window.
      frames(std::vector<float>(10, 0), std::vector<float>(10, 0)),
      // Both slots alone on their own frames.
      frames({1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 0}),
  });
  const auto result = extractEmbeddings(extractor(), audio, seg);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].chunkIndex, 0);
  EXPECT_EQ(result[0].speakerIndex, 0);
  EXPECT_EQ(result[0].startFrame, 2);
  EXPECT_EQ(result[0].endFrame, 9);
  EXPECT_EQ(result[0].frameWeights[4], 0.0f);  // overlapped frame cleared in the clean mask
  EXPECT_NEAR(result[0].startTime, 0.2, 1e-12);
  EXPECT_NEAR(result[0].endTime, 1.0, 1e-12);
  EXPECT_EQ(result[1].chunkIndex, 2);
  EXPECT_EQ(result[2].speakerIndex, 1);
  EXPECT_NEAR(result[2].startTime, 2.5, 1e-12);
  EXPECT_NEAR(result[2].endTime, 2.9, 1e-12);
  for (const auto& e : result) {
    EXPECT_EQ(e.embedding256.size(), 256u);
    EXPECT_EQ(e.rho128.size(), 128u);
  }

  // Without overlap exclusion the second slot of window 0 reaches 20 % and is kept.
  config_.embedding.excludeOverlap = false;
  EXPECT_EQ(extractEmbeddings(extractor(), audio, seg).size(), 4u);
}

TEST_F(EmbeddingExtractionTest, ChunksPastTheEndAndBatchesOfPlda) {
  const std::vector<float> audio = testing::syntheticVoice(1, 2.0);
  std::vector<std::vector<std::vector<float>>> chunks(
      33, frames(std::vector<float>(10, 1), std::vector<float>(10, 0)));
  SegmentationOutput seg = segmentation(chunks);
  for (std::size_t i = 0; i < 33; ++i) seg.chunkOffsets[i] = 0.03 * static_cast<double>(i);
  seg.chunkOffsets[32] = 5.0;  // beyond the 2 s recording: ignored
  EXPECT_EQ(extractEmbeddings(extractor(), audio, seg).size(), 32u);

  seg.chunkOffsets[32] = 1.5;
  EXPECT_EQ(extractEmbeddings(extractor(), audio, seg).size(), 33u);  // 32 + 1 PLDA rows
}

TEST_F(EmbeddingExtractionTest, MaskSimilarityReusesWithinOneFbankBatch) {
  // Two windows of different voices with the same mask: the second reuses the first embedding.
  std::vector<float> audio = testing::syntheticVoice(0, 1.0);
  const std::vector<float> other = testing::syntheticVoice(1, 1.0);
  audio.insert(audio.end(), other.begin(), other.end());
  const SegmentationOutput seg = segmentation(
      {frames(std::vector<float>(10, 1), std::vector<float>(10, 0)),
       frames(std::vector<float>(10, 1), std::vector<float>(10, 0))});
  const auto computed = extractEmbeddings(extractor(), audio, seg);
  ASSERT_EQ(computed.size(), 2u);
  EXPECT_NE(computed[0].embedding256, computed[1].embedding256);

  config_.embedding.skipStrategy = OfflineDiarizerConfig::EmbeddingSkipStrategy::maskSimilarity(0.95f);
  const auto reused = extractEmbeddings(extractor(), audio, seg);
  ASSERT_EQ(reused.size(), 2u);
  EXPECT_EQ(reused[0].embedding256, reused[1].embedding256);

  config_.embedding.batchSize = 1;  // every window its own batch: nothing is reused
  const auto separate = extractEmbeddings(extractor(), audio, seg);
  EXPECT_NE(separate[0].embedding256, separate[1].embedding256);
}

// The frames-by-speakers scratch buffers come from the extractor's pool ([10, 2] and [2, 10]:
// both rows padded to 16) and are refilled for every chunk of every run.
TEST_F(EmbeddingExtractionTest, MaskScratchBuffersArePooledAndRefilled) {
  std::vector<float> audio = testing::syntheticVoice(0, 1.0);
  const std::vector<float> other = testing::syntheticVoice(1, 1.0);
  audio.insert(audio.end(), other.begin(), other.end());
  const SegmentationOutput seg = segmentation({
      frames({1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}),
      frames({0, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
  });
  const OfflineEmbeddingExtractor ex = extractor();
  const auto first = extractEmbeddings(ex, audio, seg);
  ASSERT_EQ(first.size(), 3u);

  ANEMemoryOptimizer& pool = ex.memoryOptimizer();
  EXPECT_EQ(pool.pooledBufferCount(), 2u);
  const auto rowMajor = pool.getPooledBuffer("offline_embedding_row_major_10_2", {10, 2},
                                             coreml::DataType::Float32);
  const auto bySpeaker = pool.getPooledBuffer("offline_embedding_transposed_2_10", {2, 10},
                                              coreml::DataType::Float32);
  EXPECT_EQ(bySpeaker->strides(), (coreml::MLMultiArray::Shape{16, 1}));
  EXPECT_EQ(pool.pooledBufferCount(), 2u);
  std::fill_n(rowMajor->data<float>(), rowMajor->storageCapacity(), 3.0f);
  std::fill_n(bySpeaker->data<float>(), bySpeaker->storageCapacity(), 3.0f);

  const OfflineEmbeddingExtractor copy = ex;  // copies share the pool
  const auto second = extractEmbeddings(copy, audio, seg);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(second[i].speakerIndex, first[i].speakerIndex);
    EXPECT_EQ(second[i].frameWeights, first[i].frameWeights);
    EXPECT_EQ(second[i].embedding256, first[i].embedding256);
    EXPECT_EQ(second[i].rho128, first[i].rho128);
  }
  EXPECT_EQ(first[2].frameWeights, (std::vector<float>{0, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(pool.pooledBufferCount(), 2u);
  EXPECT_EQ(pool.getPooledBuffer("offline_embedding_transposed_2_10", {2, 10}, coreml::DataType::Float32),
            bySpeaker);
  // The last chunk's weights, speaker by speaker, in the very arrays the pool holds.
  std::vector<float> expected = {0, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  expected.resize(20, 0.0f);
  EXPECT_EQ(bySpeaker->toFloatVector(), expected);
  EXPECT_EQ(rowMajor->value(std::vector<int64_t>{1, 0}), 1.0);
  EXPECT_EQ(rowMajor->value(std::vector<int64_t>{1, 1}), 0.0);
}

TEST_F(EmbeddingExtractionTest, StreamErrorEndsTheRun) {
  const ArrayAudioSampleSource source(testing::syntheticVoice(0, 1.0));
  platform::Channel<SegmentationChunk> stream;
  SegmentationChunk chunk;
  chunk.frameDuration = 0.1;
  chunk.speakerWeights = frames(std::vector<float>(10, 1), std::vector<float>(10, 0));
  stream.send(chunk);
  stream.close(std::make_exception_ptr(OfflineDiarizationError::processingFailed("upstream")));
  try {
    extractEmbeddings(extractor(), source, stream);
    FAIL() << "no error";
  } catch (const OfflineDiarizationError& error) {
    EXPECT_EQ(error.payload(), "upstream");
  }

  platform::Channel<SegmentationChunk> empty;
  empty.close();
  EXPECT_TRUE(extractEmbeddings(extractor(), source, empty).empty());
}

}  // namespace offline_embedding_extraction_test
}  // namespace
}  // namespace sonveil
