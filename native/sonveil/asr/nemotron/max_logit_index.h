#pragma once

#include <cstdint>

#include "platform/coreml/ml_multi_array.h"

namespace sonveil {

// Index of the largest logit, the first of equal maxima; NaN never wins; 0 when none is larger
// than -infinity. The greedy step of both Nemotron decoders.
int64_t maxLogitIndex(const coreml::MLMultiArray& logits);

}  // namespace sonveil
