#include "sonveil/asr/parakeet/asr_config.h"

#include <utility>

namespace sonveil {

ASRConfig::ASRConfig(int64_t sampleRate, TdtConfig tdtConfig, int64_t encoderHiddenSize,
                     int64_t parallelChunkConcurrency, bool streamingEnabled, int64_t streamingThreshold,
                     std::optional<bool> melChunkContext, bool dualDecodeArbitration, bool seamGapRepair,
                     double seamGapRepairMinGapSeconds)
    : sampleRate(sampleRate),
      tdtConfig(std::move(tdtConfig)),
      encoderHiddenSize(encoderHiddenSize),
      parallelChunkConcurrency(parallelChunkConcurrency < 2 ? 1 : parallelChunkConcurrency),
      streamingEnabled(streamingEnabled),
      streamingThreshold(streamingThreshold),
      melChunkContextOverride(melChunkContext),
      dualDecodeArbitration(dualDecodeArbitration),
      seamGapRepair(seamGapRepair),
      // Written so that NaN fails the comparison and takes the floor too.
      seamGapRepairMinGapSeconds(seamGapRepairMinGapSeconds >= 0.5 ? seamGapRepairMinGapSeconds : 0.5) {}

const ASRConfig& ASRConfig::defaultConfig() {
  static const ASRConfig value;
  return value;
}

}  // namespace sonveil
