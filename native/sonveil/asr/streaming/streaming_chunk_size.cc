#include "sonveil/asr/streaming/streaming_chunk_size.h"

#include <cmath>

namespace sonveil {

Repo StreamingChunkSize::repo() const noexcept {
  switch (*this) {
    case ms160: return Repo::parakeetEou160;
    case ms320: return Repo::parakeetEou320;
    case ms1280: return Repo::parakeetEou1280;
  }
  return Repo::parakeetEou160;
}

int StreamingChunkSize::frameDurationMs() const noexcept {
  const float ms = static_cast<float>(shiftSamples()) * 1000.0f / (static_cast<float>(validOutputLen()) * 16000.0f);
  return static_cast<int>(std::lround(ms));
}

}  // namespace sonveil
