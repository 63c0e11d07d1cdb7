#include "sonveil/tts/luxtts/luxtts_mel_extractor.h"

#include <algorithm>
#include <cmath>

#include "sonveil/tts/luxtts/luxtts_constants.h"

namespace sonveil {

LuxTtsMelExtractor::LuxTtsMelExtractor() : tables_(sharedTables()) {
  auto fft = std::make_unique<ComplexFFT>(static_cast<int>(nFFT));
  if (fft->isValid()) fft_ = std::move(fft);
}

std::shared_ptr<const LuxTtsMelExtractor::Tables> LuxTtsMelExtractor::sharedTables() {
  static const auto tables = std::make_shared<const Tables>(
      Tables{periodicHannWindow(LuxTtsConstants::nFFT),
             htkMelFilterbank(LuxTtsConstants::nFFT, LuxTtsConstants::nMels, LuxTtsConstants::melSampleRate)});
  return tables;
}

std::vector<float> LuxTtsMelExtractor::periodicHannWindow(int64_t length) {
  // 2π as the float one unit below the nearest: the window's exact values are part of the contract.
  constexpr float twoPi = 6.283185f;
  std::vector<float> w(static_cast<std::size_t>(length));
  for (int64_t i = 0; i < length; ++i) {
    w[static_cast<std::size_t>(i)] =
        (1.0f - std::cos(static_cast<float>(i) * twoPi / static_cast<float>(length))) * 0.5f;
  }
  return w;
}

std::vector<float> LuxTtsMelExtractor::htkMelFilterbank(int64_t nFFT, int64_t nMels, int64_t sampleRate) {
  const double nyquist = static_cast<double>(sampleRate) / 2;
  const double melMax = 2595 * std::log10(1 + nyquist / 700);
  std::vector<double> hz(static_cast<std::size_t>(nMels + 2));
  for (int64_t i = 0; i < nMels + 2; ++i) {
    const double mel = melMax * static_cast<double>(i) / static_cast<double>(nMels + 1);
    hz[static_cast<std::size_t>(i)] = 700 * (std::pow(10.0, mel / 2595) - 1);
  }
  const int64_t bins = nFFT / 2 + 1;
  std::vector<float> weights(static_cast<std::size_t>(nMels * bins));
  for (int64_t m = 0; m < nMels; ++m) {
    const double lower = hz[static_cast<std::size_t>(m)];
    const double centre = hz[static_cast<std::size_t>(m + 1)];
    const double upper = hz[static_cast<std::size_t>(m + 2)];
    for (int64_t k = 0; k < bins; ++k) {
      const double f = nyquist * static_cast<double>(k) / static_cast<double>(bins - 1);
      const double w = std::max(0.0, std::min((f - lower) / (centre - lower), (upper - f) / (upper - centre)));
      weights[static_cast<std::size_t>(m * bins + k)] = static_cast<float>(w);
    }
  }
  return weights;
}

std::vector<std::vector<float>> LuxTtsMelExtractor::extract(const std::vector<float>& audio) {
  const auto n = static_cast<int64_t>(audio.size());
  if (n < 128 || !fft_) return {};
  const int64_t frames = frameCount(n);
  const int64_t half = nFFT / 2;

  std::vector<float> padded(static_cast<std::size_t>(n + nFFT));
  for (int64_t j = 0; j < half; ++j) {
    padded[static_cast<std::size_t>(j)] = audio[static_cast<std::size_t>(std::min(n - 1, half - j))];
    padded[static_cast<std::size_t>(n + half + j)] = audio[static_cast<std::size_t>(std::max<int64_t>(0, n - 2 - j))];
  }
  std::copy(audio.begin(), audio.end(), padded.begin() + half);

  const int64_t bins = nFFT / 2 + 1;
  const auto size = static_cast<std::size_t>(nFFT);
  std::vector<float> real(size), imag(size, 0.0f), outReal(size), outImag(size), magnitude(static_cast<std::size_t>(bins));
  std::vector<std::vector<float>> out;
  out.reserve(static_cast<std::size_t>(frames));
  const std::vector<float>& window = tables_->window;
  const std::vector<float>& filterbank = tables_->filterbank;
  for (int64_t f = 0; f < frames; ++f) {
    const float* frame = padded.data() + f * hop;
    for (std::size_t i = 0; i < size; ++i) real[i] = frame[i] * window[i];
    std::fill(imag.begin(), imag.end(), 0.0f);
    fft_->forward(real.data(), imag.data(), outReal.data(), outImag.data());
    for (int64_t k = 0; k < bins; ++k) {
      const auto i = static_cast<std::size_t>(k);
      magnitude[i] = std::sqrt(outReal[i] * outReal[i] + outImag[i] * outImag[i]);
    }
    std::vector<float> mel(static_cast<std::size_t>(nMels));
    for (int64_t m = 0; m < nMels; ++m) {
      const float* row = filterbank.data() + m * bins;
      float sum = 0;
      for (int64_t k = 0; k < bins; ++k) sum += row[k] * magnitude[static_cast<std::size_t>(k)];
      mel[static_cast<std::size_t>(m)] = std::log(std::max(sum, LuxTtsConstants::logMelFloor));
    }
    out.push_back(std::move(mel));
  }
  return out;
}

}  // namespace sonveil
