#pragma once

#include <cstdint>
#include <optional>

#include "sonveil/asr/parakeet/tdt_config.h"

namespace sonveil {

// The configuration a recognizer is created with.
struct ASRConfig {
  int64_t sampleRate;
  TdtConfig tdtConfig;
  int64_t encoderHiddenSize;
  int64_t parallelChunkConcurrency;  // at least 1
  bool streamingEnabled;
  int64_t streamingThreshold;
  std::optional<bool> melChunkContextOverride;
  bool dualDecodeArbitration;
  bool seamGapRepair;
  double seamGapRepairMinGapSeconds;  // at least 0.5

  // Concurrency below 2 becomes 1; a minimum gap below 0.5 s (or NaN) becomes 0.5 s.
  explicit ASRConfig(int64_t sampleRate = 16000, TdtConfig tdtConfig = TdtConfig::defaultConfig(),
                     int64_t encoderHiddenSize = 1024, int64_t parallelChunkConcurrency = 4,
                     bool streamingEnabled = true, int64_t streamingThreshold = 480000,
                     std::optional<bool> melChunkContext = std::nullopt, bool dualDecodeArbitration = false,
                     bool seamGapRepair = true, double seamGapRepairMinGapSeconds = 1.5);

  bool melChunkContext() const { return melChunkContextOverride.value_or(true); }

  static const ASRConfig& defaultConfig();
};

}  // namespace sonveil
