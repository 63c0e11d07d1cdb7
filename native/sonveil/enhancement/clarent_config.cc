#include "sonveil/enhancement/clarent_config.h"

namespace sonveil {

const ClarentConfig& ClarentConfig::defaults() {
  static const ClarentConfig config(ClarentVariant::v13, ClarentChunk::batch256ms, coreml::MLComputeUnits::cpuOnly);
  return config;
}

}  // namespace sonveil
