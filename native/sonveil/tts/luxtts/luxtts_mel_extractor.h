#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sonveil/runtime/complex_fft.h"

namespace sonveil {

// Prompt clip (mono, 24 kHz) to the decoder's conditioning frames: 100 natural-log HTK mel
// magnitudes every 256 samples, reflect-padded, periodic Hann window, no normalisation.
// Not thread-safe (its DFT buffers are reused): one extractor per synthesis.
class LuxTtsMelExtractor {
 public:
  LuxTtsMelExtractor();

  // Empty for fewer than 128 samples (or without a DFT); bit-identical for identical input.
  std::vector<std::vector<float>> extract(const std::vector<float>& audio);
  static int64_t frameCount(int64_t sampleCount) { return (sampleCount + 128) / 256; }

  static std::vector<float> periodicHannWindow(int64_t length);
  // nMels rows of nFFT / 2 + 1 weights, row-major.
  static std::vector<float> htkMelFilterbank(int64_t nFFT, int64_t nMels, int64_t sampleRate);

  const int64_t nFFT = 1024;
  const int64_t hop = 256;
  const int64_t nMels = 100;
  const int64_t sampleRate = 24000;

 private:
  struct Tables {
    std::vector<float> window;
    std::vector<float> filterbank;
  };
  static std::shared_ptr<const Tables> sharedTables();

  std::shared_ptr<const Tables> tables_;
  std::unique_ptr<ComplexFFT> fft_;
};

}  // namespace sonveil
