#include "sonveil/asr/paraformer/paraformer_config.h"

namespace sonveil {

int ParaformerConfig::pickBucket(std::span<const int> buckets, int frames) {
  for (int bucket : buckets) {
    if (bucket >= frames) return bucket;
  }
  return buckets.empty() ? 1800 : buckets.back();
}

}  // namespace sonveil
