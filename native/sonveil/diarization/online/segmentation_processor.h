#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Runs the powerset speaker-segmentation model on one chunk and turns its class scores per frame
// into the activity (0 or 1) of three local speakers. Frames are 0.016875 s apart.
//
// Model: "audio" float [1, 1, chunkSize] → "segments" float [batch, frames, classes]; batch 0 is
// read. The shipped model has 7 classes: 0 nobody, 1-3 speaker 0, 1, 2 alone, 4 speakers 0+1,
// 5 speakers 0+2, 6 speakers 1+2. Another class count is read as it is; a frame won by a class
// from 7 on (or without any class) is silent.
class SegmentationProcessor {
 public:
  using Segments = std::vector<std::vector<std::vector<float>>>;  // [batch][frame][speaker]

  struct Result {
    Segments segments;  // one batch, three speakers per frame
    std::shared_ptr<coreml::MLDictionaryFeatureProvider> output;
  };

  // The first chunkSize samples of the chunk (zero-padded when shorter). Always one batch of three
  // speakers per frame. Throws DiarizerError::processingFailed for a missing "segments" output and
  // for an output that is not [batch, frames, classes] with at least one batch and one frame;
  // model errors pass unchanged.
  Result getSegments(std::span<const float> audioChunk, const coreml::MLModel& segmentationModel, int chunkSize) const;

  // Highest class per frame (the lowest index on ties) to speaker activity; classes from 7 on
  // are silent.
  static std::vector<std::vector<float>> powersetConversion(const std::vector<std::vector<float>>& classScores);

 private:
  AppLogger logger_{"Segmentation"};
  ANEMemoryOptimizer memoryOptimizer_;
};

}  // namespace sonveil
