#include "sonveil/asr/nemotron/max_logit_index.h"

#include <limits>

namespace sonveil {

int64_t maxLogitIndex(const coreml::MLMultiArray& logits) {
  int64_t best = 0;
  float max = -std::numeric_limits<float>::infinity();
  const int64_t count = logits.count();
  const bool raw = logits.dataType() == coreml::DataType::Float32 && logits.isContiguous();
  const float* values = raw ? logits.data<float>() : nullptr;
  for (int64_t i = 0; i < count; ++i) {
    const float value = raw ? values[i] : static_cast<float>(logits.value(i));
    // A NaN compares false and never takes the place.
    if (value > max) {
      max = value;
      best = i;
    }
  }
  return best;
}

}  // namespace sonveil
