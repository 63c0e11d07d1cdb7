#pragma once

// Convolutions that compute a short-time spectrum (internal to the runtime). Models write the
// spectrum of a signal as a one-channel 1-D convolution whose weight rows are a windowed
// Fourier basis; run as one, it costs n multiply-adds per bin and frame, where a transform of
// the frame costs about log n.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/coreml/real_fft.h"

namespace coreml::rt {

// Weight rows [0, bins) hold w_j cos(2 pi k j / n) for k = 0, 1, ... and rows [bins, 2 bins)
// hold sinSign * w_j sin(2 pi k j / n) for the same k: the window w is any, n the kernel length.
struct FourierBasis {
  int64_t length = 0, bins = 0;
  float sinSign = 1.0f;
  std::vector<float> window;
};

// The basis a weight of `rows` rows of `length` taps holds, when every weight lies within 2^-20
// of the window's largest magnitude of the basis value (the basis rounded to floats, no more);
// nothing for any other weight, and for lengths the transform does not support.
std::optional<FourierBasis> findFourierBasis(const float* weight, int64_t rows, int64_t length);

// A basis with the transform of its length.
struct SpectrumConv {
  explicit SpectrumConv(FourierBasis b) : basis(std::move(b)), fft(basis.length) {}
  FourierBasis basis;
  RealFft fft;
};

// The convolution of x [N, 1, L] with the basis at `stride`, frames starting at t * stride -
// padBefore (zeros outside x), T frames a batch entry: out [N, 2 bins, T], plus bias when given.
// `scratch` (spectrumScratchFloats) serves a run on one thread; without it, or on several,
// each piece makes its own.
void spectrumConv(const SpectrumConv& conv, const float* x, int64_t N, int64_t L, int64_t stride, int64_t padBefore, int64_t T,
                  const float* bias, float* out, float* scratch = nullptr);
int64_t spectrumScratchFloats(const SpectrumConv& conv);

}  // namespace coreml::rt
