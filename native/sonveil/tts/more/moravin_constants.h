#pragma once

#include <vector>

namespace sonveil::MoravinConstants {

// Frame counts for which the Moravin engine ships one synthesizer model each, ascending.
inline const std::vector<int>& frameBuckets() {
  static const std::vector<int> buckets{256, 384, 512, 640, 768, 896, 1024, 2048};
  return buckets;
}

}  // namespace sonveil::MoravinConstants
