#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sonveil/asr/parakeet/tdt_decoder_state.h"

namespace sonveil {

// What one decode call produced. The four emitted lists have one entry per token, and so
// have the two suppressed lists. Frames are global (window frame + the call's offset).
struct TdtHypothesis {
  float score = 0;
  std::vector<int64_t> tokens;
  std::optional<TdtDecoderState> decoderState;
  std::vector<int64_t> timestamps;
  std::vector<int64_t> tokenDurations;
  std::vector<float> tokenConfidences;
  std::vector<int64_t> suppressedTokens;
  std::vector<int64_t> suppressedTimestamps;
  std::optional<int64_t> lastToken;
};

}  // namespace sonveil
