#include "sonveil/asr/parakeet/tdt_config.h"

#include <string>

#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

const TdtConfig& TdtConfig::defaultConfig() {
  static const TdtConfig value;
  return value;
}

int64_t TdtDurationMapping::map(int64_t durationBin, const std::vector<int64_t>& durationBins) {
  if (durationBin < 0 || durationBin >= static_cast<int64_t>(durationBins.size())) {
    throw ASRError::processingFailed("Duration bin index out of range: " + std::to_string(durationBin));
  }
  return durationBins[static_cast<size_t>(durationBin)];
}

}  // namespace sonveil
