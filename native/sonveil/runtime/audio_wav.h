#pragma once

#include <cstdint>
#include <vector>

namespace sonveil {

// Encodes float samples as the complete byte image of a 16-bit mono PCM WAV file.
struct AudioWAV {
  // Throws std::invalid_argument when the rate or length cannot be represented in the header.
  static std::vector<uint8_t> data(const std::vector<float>& samples, double sampleRate,
                                   bool normalize);
};

}  // namespace sonveil
