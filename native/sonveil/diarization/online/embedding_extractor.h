#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/ane_memory_optimizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// One 256-value speaker embedding per frame mask of a chunk, from the WeSpeaker model.
//
// Model: "waveform" float [3, 160000] and "mask" float [3, frames] → "embedding" (its first 256
// values). Only row 0 is filled: audio shorter than 10 s is repeated end to end, and each mask
// is cut to the frames the real audio covers and repeated the same way.
class EmbeddingExtractor {
 public:
  static constexpr int64_t modelSamples = 160000;
  static constexpr std::size_t embeddingSize = 256;

  explicit EmbeddingExtractor(std::shared_ptr<coreml::MLModel> embeddingModel);

  const std::shared_ptr<coreml::MLModel>& wespeakerModel() const { return wespeakerModel_; }

  // One embedding per mask, in mask order: 256 zeros for a mask with fewer active frames than
  // `minActivityThreshold` (no model call) or when the model gives no "embedding". Masks must all
  // have the first one's length (DiarizerError::processingFailed otherwise).
  std::vector<std::vector<float>> getEmbeddings(std::span<const float> audio, const std::vector<std::vector<float>>& masks,
                                                float minActivityThreshold) const;

 private:
  std::shared_ptr<coreml::MLModel> wespeakerModel_;
  AppLogger logger_{"EmbeddingExtractor"};
  ANEMemoryOptimizer memoryOptimizer_;
};

}  // namespace sonveil
