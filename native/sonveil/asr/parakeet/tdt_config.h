#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sonveil {

// Tuning of the greedy token-and-duration decoder.
struct TdtConfig {
  bool includeTokenDuration = true;
  int64_t maxSymbolsPerStep = 10;
  std::vector<int64_t> durationBins = {0, 1, 2, 3, 4};
  int64_t blankId = 8192;
  int64_t boundarySearchFrames = 20;
  int64_t maxTokensPerChunk = 150;
  int64_t consecutiveBlankLimit = 5;

  static const TdtConfig& defaultConfig();
};

// Duration in encoder frames of a joint network's duration bin.
struct TdtDurationMapping {
  // Throws ASRError::processingFailed for a bin outside `durationBins`.
  static int64_t map(int64_t durationBin, const std::vector<int64_t>& durationBins);
};

// One joint-network step. The top-K lists are both absent or both present, of equal length.
struct TdtJointDecision {
  int64_t token = 0;
  float probability = 0;
  int64_t durationBin = 0;
  std::optional<std::vector<int64_t>> topKIds;
  std::optional<std::vector<float>> topKLogits;
};

}  // namespace sonveil
