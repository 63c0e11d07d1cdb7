#include "sonveil/asr/cohere/cohere_mel_spectrogram.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "sonveil/runtime/complex_fft.h"

namespace sonveil {

namespace {

// 2π rounded to six decimals: the window the encoder was trained with.
constexpr float kTwoPi = 6.283185f;
// Transforms above this are refused as impossible to set up.
constexpr int64_t kMaxFFT = int64_t{1} << 24;

float hzToMel(float hz) { return hz < 1000.0f ? hz / 66.666664f : 15.0f + std::log(hz / 1000.0f) / 0.068751775f; }

float melToHz(float mel) { return mel >= 15.0f ? 1000.0f * std::exp((mel - 15.0f) * 0.068751775f) : 66.666664f * mel; }

}  // namespace

CohereMelSpectrogram::CohereMelSpectrogram(const Config& config) : config_(config) {
  while (nFFT_ < config.winLength && nFFT_ < kMaxFFT) nFFT_ *= 2;
  if (config.winLength < 2 || config.winLength > nFFT_ || !ComplexFFT(static_cast<int>(nFFT_)).isValid()) {
    throw std::invalid_argument("vDSP.FFT setup failed for n=" + std::to_string(nFFT_));
  }
  if (config.hopLength < 1) {
    throw std::invalid_argument("hopLength must be positive, got " + std::to_string(config.hopLength));
  }

  const int64_t w = config.winLength;
  paddedWindow_.assign(static_cast<std::size_t>(nFFT_), 0.0f);
  const int64_t offset = (nFFT_ - w) / 2;
  for (int64_t i = 0; i < w; ++i) {
    const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(w - 1);
    paddedWindow_[static_cast<std::size_t>(offset + i)] = 0.5f * (1.0f - std::cos(angle));
  }

  melFilter_ = slaneyMelFilter(config.sampleRate, nFFT_, config.nMels, config.fMin, config.fMax);
  for (const auto& row : melFilter_) {
    int64_t first = 0;
    auto last = static_cast<int64_t>(row.size());
    while (first < last && row[static_cast<std::size_t>(first)] == 0.0f) ++first;
    while (last > first && row[static_cast<std::size_t>(last - 1)] == 0.0f) --last;
    filterRanges_.emplace_back(first, last);
  }
}

CohereMelSpectrogram::Matrix CohereMelSpectrogram::slaneyMelFilter(int64_t sampleRate, int64_t nFFT, int64_t nMels,
                                                                   float fMin, float fMax) {
  const int64_t bins = nFFT / 2 + 1;
  std::vector<float> frequencies(static_cast<std::size_t>(bins));
  for (int64_t k = 0; k < bins; ++k) {
    frequencies[static_cast<std::size_t>(k)] =
        static_cast<float>(sampleRate) * static_cast<float>(k) / static_cast<float>(nFFT);
  }
  const float melMin = hzToMel(fMin);
  const float melMax = hzToMel(fMax);
  std::vector<float> edges(static_cast<std::size_t>(nMels + 2));
  for (int64_t i = 0; i < nMels + 2; ++i) {
    const float point = melMin + static_cast<float>(i) * (melMax - melMin) / static_cast<float>(nMels + 1);
    edges[static_cast<std::size_t>(i)] = melToHz(point);
  }

  Matrix filter(static_cast<std::size_t>(nMels), std::vector<float>(static_cast<std::size_t>(bins), 0.0f));
  for (int64_t m = 0; m < nMels; ++m) {
    const float left = edges[static_cast<std::size_t>(m)];
    const float centre = edges[static_cast<std::size_t>(m + 1)];
    const float right = edges[static_cast<std::size_t>(m + 2)];
    const float width = right - left;
    const float area = width <= 1e-10f ? 2e10f : 2.0f / width;
    auto& row = filter[static_cast<std::size_t>(m)];
    for (int64_t k = 0; k < bins; ++k) {
      const float f = frequencies[static_cast<std::size_t>(k)];
      if (f < left || f > right) continue;
      const float weight = f <= centre ? (f - left) / std::max(centre - left, 1e-10f)
                                       : (right - f) / std::max(right - centre, 1e-10f);
      row[static_cast<std::size_t>(k)] = weight * area;
    }
  }
  return filter;
}

int64_t CohereMelSpectrogram::validFrameCount(int64_t samples) const { return std::max<int64_t>(samples, 0) / config_.hopLength; }

CohereMelSpectrogram::Output CohereMelSpectrogram::compute(std::span<const float> audio) const {
  const auto n = static_cast<int64_t>(audio.size());
  const int64_t hop = config_.hopLength;
  const int64_t half = nFFT_ / 2;
  const int64_t bins = half + 1;

  // Pre-emphasized and centre-padded signal.
  std::vector<float> padded(static_cast<std::size_t>(n + 2 * half), 0.0f);
  const bool emphasize = config_.preemph != 0.0f && n >= 2;
  for (int64_t i = 0; i < n; ++i) {
    const float x = audio[static_cast<std::size_t>(i)];
    padded[static_cast<std::size_t>(half + i)] =
        emphasize && i > 0 ? x - config_.preemph * audio[static_cast<std::size_t>(i - 1)] : x;
  }
  const int64_t frames = (static_cast<int64_t>(padded.size()) - nFFT_) / hop + 1;

  // Spectrum held bin-major: one run of T values per bin.
  std::vector<float> spectrum(static_cast<std::size_t>(bins * frames));
  ComplexFFT fft(static_cast<int>(nFFT_));
  std::vector<float> real(static_cast<std::size_t>(nFFT_));
  const std::vector<float> imaginary(static_cast<std::size_t>(nFFT_), 0.0f);
  std::vector<float> outReal(static_cast<std::size_t>(nFFT_));
  std::vector<float> outImaginary(static_cast<std::size_t>(nFFT_));
  const float power = config_.magPower;
  for (int64_t t = 0; t < frames; ++t) {
    const float* frame = padded.data() + t * hop;
    for (int64_t j = 0; j < nFFT_; ++j) real[static_cast<std::size_t>(j)] = frame[j] * paddedWindow_[static_cast<std::size_t>(j)];
    fft.forward(real.data(), imaginary.data(), outReal.data(), outImaginary.data());
    for (int64_t k = 0; k < bins; ++k) {
      const float re = outReal[static_cast<std::size_t>(k)];
      // DC and Nyquist are real.
      const float im = k == 0 || k == half ? 0.0f : outImaginary[static_cast<std::size_t>(k)];
      const float squared = re * re + im * im;
      float value;
      if (power == 2.0f) {
        value = squared;
      } else if (power == 1.0f) {
        value = std::sqrt(squared);
      } else {
        value = std::pow(std::sqrt(squared), power);
      }
      spectrum[static_cast<std::size_t>(k * frames + t)] = value;
    }
  }

  Output output;
  output.mel.assign(static_cast<std::size_t>(config_.nMels), std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
  for (int64_t m = 0; m < config_.nMels; ++m) {
    auto& row = output.mel[static_cast<std::size_t>(m)];
    const auto& weights = melFilter_[static_cast<std::size_t>(m)];
    const auto [first, last] = filterRanges_[static_cast<std::size_t>(m)];
    for (int64_t k = first; k < last; ++k) {
      const float weight = weights[static_cast<std::size_t>(k)];
      const float* run = spectrum.data() + k * frames;
      for (int64_t t = 0; t < frames; ++t) row[static_cast<std::size_t>(t)] += weight * run[t];
    }
    for (float& value : row) value = std::log(config_.logZeroGuard + value);
  }

  const int64_t valid = std::min(n / hop, frames);
  output.validFrames = valid;
  for (auto& row : output.mel) {
    if (valid > 1) {
      // Summed in double, mean first: float rounding in the sum outgrows the tiny guard added
      // to the deviation, and silence would no longer come out as exact zeros.
      double sum = 0.0;
      for (int64_t t = 0; t < valid; ++t) sum += row[static_cast<std::size_t>(t)];
      const double mean = sum / static_cast<double>(valid);
      double squares = 0.0;
      for (int64_t t = 0; t < valid; ++t) {
        const double d = row[static_cast<std::size_t>(t)] - mean;
        squares += d * d;
      }
      double deviation = std::sqrt(squares / static_cast<double>(valid - 1));
      if (!std::isfinite(deviation)) deviation = 0.0;
      const double divisor = static_cast<double>(config_.cmvnEpsilon) + deviation;
      for (int64_t t = 0; t < valid; ++t) {
        float& value = row[static_cast<std::size_t>(t)];
        value = static_cast<float>((value - mean) / divisor);
      }
    }
    std::fill(row.begin() + valid, row.end(), 0.0f);
  }
  return output;
}

std::pair<CohereMelSpectrogram::Matrix, int64_t> CohereMelSpectrogram::padOrTruncate(Matrix mel, int64_t validFrames,
                                                                                     int64_t fixedFrames) {
  if (mel.empty()) return {std::move(mel), 0};
  const auto fixed = static_cast<std::size_t>(std::max<int64_t>(fixedFrames, 0));
  const std::size_t frames = mel.front().size();
  if (frames > fixed) {
    for (auto& row : mel) {
      if (row.size() > fixed) row.resize(fixed);
    }
  } else if (frames < fixed) {
    for (auto& row : mel) {
      if (row.size() < fixed) row.resize(fixed, 0.0f);
    }
  }
  return {std::move(mel), std::min(fixedFrames, validFrames)};
}

}  // namespace sonveil
