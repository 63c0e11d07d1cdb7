#pragma once

// The decode state of one chunk, shared by the chunk pipeline and the decode paths.

#include <cstdint>
#include <vector>

#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"

namespace sonveil {

struct StreamingNemotronMultilingualAsrManager::DecodeState {
  coreml::MLMultiArrayPtr h;
  coreml::MLMultiArrayPtr c;
  int32_t token = 0;
  std::vector<int64_t> newTokens;
};

}  // namespace sonveil
