#include "sonveil/tts/styletts2/styletts2_mel_extractor.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "sonveil/tts/styletts2/styletts2_constants.h"

namespace sonveil {

StyleTTS2MelExtractor::StyleTTS2MelExtractor(int nFFT, int winLength, int hopLength, int nMels,
                                             int filterSampleRate, float mean, float std, float logEpsilon)
    : nFFT_(nFFT),
      winLength_(winLength),
      hopLength_(hopLength),
      nMels_(nMels),
      mean_(mean),
      std_(std),
      logEps_(logEpsilon),
      nFreqBins_(nFFT / 2 + 1),
      window_(hannWindowPadded(winLength, nFFT)),
      melFilterbankFlat_(htkMelFilterbank(nMels, nFFT, static_cast<float>(filterSampleRate), 0.0f,
                                          static_cast<float>(filterSampleRate) / 2.0f)),
      fft_(nFFT) {}

std::unique_ptr<StyleTTS2MelExtractor> StyleTTS2MelExtractor::makeDefault() {
  namespace C = StyleTTS2Constants;
  return std::make_unique<StyleTTS2MelExtractor>(C::melNFFT, C::melWinLength, C::melHopLength, C::melNMels,
                                                 C::melFilterSampleRate, C::melLogMean, C::melLogStd,
                                                 C::melLogEpsilon);
}

std::vector<float> StyleTTS2MelExtractor::hannWindowPadded(int winLength, int nFFT) {
  std::vector<float> window(static_cast<size_t>(std::max(nFFT, 0)), 0.0f);
  const int offset = (nFFT - winLength) / 2;
  for (int i = 0; i < winLength; ++i) {
    const int at = offset + i;
    if (at < 0 || at >= nFFT) continue;
    window[static_cast<size_t>(at)] =
        0.5f * (1.0f - std::cos(6.283185f * static_cast<float>(i) / static_cast<float>(winLength)));
  }
  return window;
}

std::vector<float> StyleTTS2MelExtractor::htkMelFilterbank(int nMels, int nFFT, float sampleRate, float fMin,
                                                           float fMax) {
  const int bins = nFFT / 2 + 1;
  std::vector<float> bank(static_cast<size_t>(nMels) * static_cast<size_t>(bins), 0.0f);
  const float binHz = sampleRate / static_cast<float>(nFFT);
  auto mel = [](float f) { return 2595.0f * std::log10(1.0f + f / 700.0f); };
  auto hz = [](float m) { return 700.0f * (std::pow(10.0f, m / 2595.0f) - 1.0f); };
  const float melMin = mel(fMin);
  const float melMax = mel(fMax);
  std::vector<float> edges(static_cast<size_t>(nMels) + 2);
  for (int i = 0; i < nMels + 2; ++i) {
    edges[static_cast<size_t>(i)] =
        hz(melMin + (melMax - melMin) * (static_cast<float>(i) / static_cast<float>(nMels + 1)));
  }
  for (int m = 0; m < nMels; ++m) {
    const float left = edges[static_cast<size_t>(m)];
    const float centre = edges[static_cast<size_t>(m) + 1];
    const float right = edges[static_cast<size_t>(m) + 2];
    for (int k = 0; k < bins; ++k) {
      const float f = static_cast<float>(k) * binHz;
      if (f < left || f > right) continue;
      float weight;
      if (f <= centre) {
        const float span = centre - left;
        weight = span > 0 ? (f - left) / span : 0.0f;
      } else {
        const float span = right - centre;
        weight = span > 0 ? (right - f) / span : 0.0f;
      }
      bank[static_cast<size_t>(m) * static_cast<size_t>(bins) + static_cast<size_t>(k)] = weight > 0 ? weight : 0.0f;
    }
  }
  return bank;
}

std::vector<float> StyleTTS2MelExtractor::reflectPad(const std::vector<float>& x, int pad) {
  if (pad <= 0) return x;
  const int64_t n = static_cast<int64_t>(x.size());
  if (n == 0) return std::vector<float>(static_cast<size_t>(2) * static_cast<size_t>(pad), 0.0f);
  std::vector<float> out;
  out.reserve(static_cast<size_t>(n + 2 * pad));
  for (int64_t j = 0; j < pad; ++j) out.push_back(x[static_cast<size_t>(std::min(n - 1, pad - j))]);
  out.insert(out.end(), x.begin(), x.end());
  for (int64_t k = 0; k < pad; ++k) out.push_back(x[static_cast<size_t>(std::max<int64_t>(n - 2 - k, 0))]);
  return out;
}

StyleTTS2MelExtractor::Result StyleTTS2MelExtractor::compute(const std::vector<float>& audio) const {
  Result result;
  const std::vector<float> padded = reflectPad(audio, nFFT_ / 2);
  if (static_cast<int64_t>(padded.size()) < nFFT_ || !fft_.isValid() || hopLength_ < 1) return result;
  const int frames = static_cast<int>((static_cast<int64_t>(padded.size()) - nFFT_) / hopLength_ + 1);
  const size_t n = static_cast<size_t>(nFFT_);
  const size_t bins = static_cast<size_t>(nFreqBins_);

  // Power spectra of all frames, [frames, bins], then one matrix product with the filterbank.
  std::vector<float> power(static_cast<size_t>(frames) * bins);
  std::vector<float> real(n), zeros(n, 0.0f), outReal(n), outImag(n);
  {
    std::lock_guard lock(fftMutex_);
    for (int t = 0; t < frames; ++t) {
      const float* frame = padded.data() + static_cast<size_t>(t) * static_cast<size_t>(hopLength_);
      for (size_t i = 0; i < n; ++i) real[i] = frame[i] * window_[i];
      fft_.forward(real.data(), zeros.data(), outReal.data(), outImag.data());
      float* row = power.data() + static_cast<size_t>(t) * bins;
      for (size_t k = 0; k < bins; ++k) row[k] = outReal[k] * outReal[k] + outImag[k] * outImag[k];
    }
  }
  result.frames = frames;
  result.mel.assign(static_cast<size_t>(nMels_) * static_cast<size_t>(frames), 0.0f);
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, nMels_, frames, nFreqBins_, 1.0f, melFilterbankFlat_.data(),
              nFreqBins_, power.data(), nFreqBins_, 0.0f, result.mel.data(), frames);
  for (float& v : result.mel) v = (std::log(v + logEps_) - mean_) / std_;
  return result;
}

}  // namespace sonveil
