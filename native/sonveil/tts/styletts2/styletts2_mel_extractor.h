#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "sonveil/runtime/complex_fft.h"

namespace sonveil {

// Normalized log-mel spectrogram of a 24 kHz reference recording, as the reference encoder
// expects it: centred STFT with reflect padding, a periodic Hann window centred in the frame,
// power spectrum, an HTK triangular filterbank laid out for its own sample rate, ln with a
// floor and a fixed mean/std normalization. Window, filterbank and DFT plan are built once.
class StyleTTS2MelExtractor {
 public:
  struct Result {
    std::vector<float> mel;  // [nMels, frames], band-major
    int frames = 0;
  };

  StyleTTS2MelExtractor(int nFFT, int winLength, int hopLength, int nMels, int filterSampleRate, float mean,
                        float std, float logEpsilon);
  // The engine's settings.
  static std::unique_ptr<StyleTTS2MelExtractor> makeDefault();

  Result compute(const std::vector<float>& audio) const;

  int nFFT() const { return nFFT_; }
  int nMels() const { return nMels_; }
  int nFreqBins() const { return nFreqBins_; }
  const std::vector<float>& window() const { return window_; }
  // Weight of band m for bin k at m * nFreqBins() + k.
  const std::vector<float>& melFilterbankFlat() const { return melFilterbankFlat_; }

 private:
  friend struct StyleTTS2MelExtractorSteps;  // the helpers' tests (styletts2_mel_extractor_internal.h)

  static std::vector<float> hannWindowPadded(int winLength, int nFFT);
  static std::vector<float> htkMelFilterbank(int nMels, int nFFT, float sampleRate, float fMin, float fMax);
  static std::vector<float> reflectPad(const std::vector<float>& x, int pad);

  int nFFT_;
  int winLength_;
  int hopLength_;
  int nMels_;
  float mean_;
  float std_;
  float logEps_;
  int nFreqBins_;
  std::vector<float> window_;
  std::vector<float> melFilterbankFlat_;
  // The transform keeps scratch buffers; calls on one extractor take turns on it.
  mutable std::mutex fftMutex_;
  mutable ComplexFFT fft_;
};

}  // namespace sonveil
