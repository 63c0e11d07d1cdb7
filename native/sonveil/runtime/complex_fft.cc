#include "sonveil/runtime/complex_fft.h"

#include <kiss_fft.h>

namespace sonveil {

static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float), "KissFFT must be built for float");

ComplexFFT::ComplexFFT(int length) : length_(length) {
  if (length < 1) return;
  config_ = kiss_fft_alloc(length, 0, nullptr, nullptr);
  in_.assign(2 * static_cast<std::size_t>(length), 0.0f);
  out_.assign(2 * static_cast<std::size_t>(length), 0.0f);
}

ComplexFFT::~ComplexFFT() {
  if (config_ != nullptr) kiss_fft_free(config_);
}

void ComplexFFT::forward(const float* realIn, const float* imagIn, float* realOut, float* imagOut) {
  const auto n = static_cast<std::size_t>(length_);
  for (std::size_t i = 0; i < n; ++i) {
    in_[2 * i] = realIn[i];
    in_[2 * i + 1] = imagIn[i];
  }
  kiss_fft(static_cast<kiss_fft_cfg>(config_), reinterpret_cast<const kiss_fft_cpx*>(in_.data()),
           reinterpret_cast<kiss_fft_cpx*>(out_.data()));
  for (std::size_t i = 0; i < n; ++i) {
    realOut[i] = out_[2 * i];
    imagOut[i] = out_[2 * i + 1];
  }
}

}  // namespace sonveil
