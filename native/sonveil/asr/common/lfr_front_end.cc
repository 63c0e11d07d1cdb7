#include "sonveil/asr/common/lfr_front_end.h"

namespace sonveil {

int LfrFrontEnd::pickBucket(std::span<const int> buckets, int frames) {
  for (int bucket : buckets) {
    if (bucket >= frames) return bucket;
  }
  return buckets.empty() ? 1800 : buckets.back();
}

}  // namespace sonveil
