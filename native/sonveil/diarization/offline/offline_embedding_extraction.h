#pragma once

#include <cstdint>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/concurrency/channel.h"
#include "sonveil/diarization/offline/offline_embedding_extractor.h"
#include "sonveil/diarization/offline/offline_segmentation_processor.h"
#include "sonveil/runtime/audio_sample_source.h"

namespace sonveil {

// One speaker embedding of one segmentation window (one accepted chunk-speaker pair).
struct TimedEmbedding {
  int64_t chunkIndex = 0;
  int64_t speakerIndex = 0;
  int64_t startFrame = 0;  // first frame of the chosen mask above 0.001 (0 when none)
  int64_t endFrame = 0;    // last such frame, inclusive
  std::vector<float> frameWeights;  // the chosen mask at segmentation frame rate
  double startTime = 0;
  double endTime = 0;
  std::vector<float> embedding256;
  std::vector<double> rho128;
};

// Linear resampling of a frame mask with half-frame centres.
struct WeightInterpolation {
  struct InterpolationCoefficients {
    // Both lengths must be above 0.
    InterpolationCoefficients(int64_t inputLength, int64_t outputLength);
    std::vector<float> interpolate(const std::vector<float>& values) const;

    std::vector<int64_t> lowerIndices, upperIndices;
    std::vector<float> lowerWeights, upperWeights;
    int64_t maxSourceIndex = 0;
    int64_t outputLength = 0;
  };
};

// Masked speaker-embedding extraction over a stream of segmentation windows: per window the
// FBank features (batched), per local speaker a mask without overlapped frames, one embedding
// per accepted speaker and its PLDA projection (batched). Results in chunk order, then slot.
// Reads `segmentationStream` until it closes; its close error ends the run with that error.
std::vector<TimedEmbedding> extractEmbeddings(const OfflineEmbeddingExtractor& extractor,
                                              const AudioSampleSource& audioSource,
                                              platform::Channel<SegmentationChunk>& segmentationStream,
                                              const platform::CancellationToken* cancellation = nullptr);

// The same over in-memory samples and a finished segmentation.
std::vector<TimedEmbedding> extractEmbeddings(const OfflineEmbeddingExtractor& extractor,
                                              const std::vector<float>& audio,
                                              const SegmentationOutput& segmentation);

}  // namespace sonveil
