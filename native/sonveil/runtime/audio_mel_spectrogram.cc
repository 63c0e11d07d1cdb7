#include "sonveil/runtime/audio_mel_spectrogram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace sonveil {
namespace {

// Single-precision constants of the window and the Slaney scale, kept bit-exact.
const float kWindowTwoPi = std::bit_cast<float>(std::uint32_t{0x40C90FDA});  // 6.283185
constexpr float kFSp = 66.666664f;                                    // 200 / 3
constexpr float kLogStep = 0.068751775f;                              // ln(6.4) / 27
constexpr float kMinLogHz = 1000.0f;
const float kMinLogMel = kMinLogHz / kFSp;                            // 15.000001

}  // namespace

float AudioMelSpectrogram::hzToMel(float hz) {
  if (hz >= kMinLogHz) return kMinLogMel + std::log(hz / kMinLogHz) / kLogStep;
  return hz / kFSp;
}

float AudioMelSpectrogram::melToHz(float mel) {
  if (mel >= kMinLogMel) return std::exp((mel - kMinLogMel) * kLogStep) * kMinLogHz;
  return mel * kFSp;
}

AudioMelSpectrogram::AudioMelSpectrogram(int sampleRate, int nMels, int nFFT, int hopLength,
                                         int winLength, float preemph, int padTo, float logFloor,
                                         LogFloorMode logFloorMode, bool windowPeriodic)
    : sampleRate_(sampleRate),
      nFFT_(nFFT),
      hopLength_(hopLength),
      winLength_(winLength),
      fMin_(0.0f),
      fMax_(static_cast<float>(sampleRate) * 0.5f),
      preemph_(preemph),
      logFloor_(logFloor),
      logFloorMode_(logFloorMode),
      nMels_(nMels),
      padTo_(padTo < 2 ? 1 : padTo),
      windowPeriodic_(windowPeriodic) {
  if (sampleRate <= 0 || nMels <= 0 || nFFT <= 0 || hopLength <= 0 || winLength <= 0 ||
      winLength > nFFT) {
    throw std::invalid_argument(
        "mel spectrogram needs a positive sample rate, band count, transform length and hop, "
        "and a window length from 1 to the transform length");
  }
  nBins_ = nFFT_ / 2 + 1;

  hannWindow_.resize(static_cast<std::size_t>(winLength_));
  const float n = windowPeriodic_ ? static_cast<float>(winLength_)
                                  : static_cast<float>(winLength_ - 1);
  for (int i = 0; i < winLength_; ++i) {
    // A one-point symmetric window would divide by zero; it is a single 1.
    hannWindow_[i] = n == 0.0f ? 1.0f
                               : (1.0f - std::cos((static_cast<float>(i) * kWindowTwoPi) / n)) * 0.5f;
  }

  const float melMin = hzToMel(fMin_);
  const float melMax = hzToMel(fMax_);
  std::vector<float> hz(static_cast<std::size_t>(nMels_) + 2);
  for (int i = 0; i < nMels_ + 2; ++i) {
    hz[i] = melToHz(melMin + ((melMax - melMin) * static_cast<float>(i)) /
                                 static_cast<float>(nMels_ + 1));
  }
  std::vector<float> binHz(static_cast<std::size_t>(nBins_));
  for (int j = 0; j < nBins_; ++j) {
    binHz[j] = (static_cast<float>(sampleRate_) * static_cast<float>(j)) / static_cast<float>(nFFT_);
  }
  melFilterbank_.assign(static_cast<std::size_t>(nMels_), std::vector<float>(nBins_, 0.0f));
  melFilterbankFlat_.assign(static_cast<std::size_t>(nMels_) * nBins_, 0.0f);
  bandRanges_.assign(static_cast<std::size_t>(nMels_), {0, 0});
  for (int m = 0; m < nMels_; ++m) {
    const float left = hz[m], centre = hz[m + 1], right = hz[m + 2];
    const float scale = 2.0f / (right - left);
    int first = nBins_, last = 0;
    for (int j = 0; j < nBins_; ++j) {
      const float b = binHz[j];
      float w = 0.0f;
      if (left <= b && b < centre) {
        w = (scale * (b - left)) / (centre - left);
      } else if (centre <= b && b <= right) {
        w = (scale * (right - b)) / (right - centre);
      }
      melFilterbank_[m][j] = w;
      melFilterbankFlat_[static_cast<std::size_t>(m) * nBins_ + j] = w;
      if (w != 0.0f) {
        first = std::min(first, j);
        last = j + 1;
      }
    }
    bandRanges_[m] = first < last ? std::make_pair(first, last) : std::make_pair(0, 0);
  }

  auto fft = std::make_unique<ComplexFFT>(nFFT_);
  if (fft->isValid()) fftSetup_ = std::move(fft);
  const auto nf = static_cast<std::size_t>(nFFT_);
  realIn_.assign(nf, 0.0f);
  imagIn_.assign(nf, 0.0f);
  realOut_.assign(nf, 0.0f);
  imagOut_.assign(nf, 0.0f);
  powerSpec_.assign(static_cast<std::size_t>(nBins_), 0.0f);
  frame_.assign(nf, 0.0f);
}

void AudioMelSpectrogram::powerSpectrum() {
  if (!fftSetup_) return;  // stays zero: every value becomes the log of the floor
  std::fill(imagIn_.begin(), imagIn_.end(), 0.0f);
  fftSetup_->forward(frame_.data(), imagIn_.data(), realOut_.data(), imagOut_.data());
  for (int k = 0; k < nBins_; ++k) {
    const float re = realOut_[k] * realOut_[k];
    const float im = imagOut_[k] * imagOut_[k];
    powerSpec_[k] = re + im;
  }
}

float AudioMelSpectrogram::logValue(float energy) const {
  if (logFloorMode_ == LogFloorMode::additive) return std::log(energy + logFloor_);
  return std::log(std::max(energy, logFloor_));
}

AudioMelSpectrogram::FlatResult AudioMelSpectrogram::computeFlat(std::span<const float> audio,
                                                                 float lastAudioSample) {
  return compute(audio, lastAudioSample, PaddingMode::center, std::nullopt, false, true);
}

AudioMelSpectrogram::FlatResult AudioMelSpectrogram::computeFlatTransposed(
    std::span<const float> audio, float lastAudioSample, PaddingMode paddingMode,
    std::optional<int> expectedFrameCount) {
  return compute(audio, lastAudioSample, paddingMode, expectedFrameCount, true, false);
}

AudioMelSpectrogram::FlatResult AudioMelSpectrogram::compute(std::span<const float> audio,
                                                             float lastAudioSample,
                                                             PaddingMode mode,
                                                             std::optional<int> expectedFrameCount,
                                                             bool transposed, bool alwaysPreemph) {
  const auto count = static_cast<std::int64_t>(audio.size());
  std::int64_t frames = 0;
  if (mode == PaddingMode::center) {
    frames = (count + 2 * (nFFT_ / 2) - winLength_) / hopLength_ + 1;
  } else {
    frames = std::max<std::int64_t>(0, (count - nFFT_) / hopLength_ + 1);
  }
  if (expectedFrameCount) frames = *expectedFrameCount;
  if (frames < 1 || count == 0) {
    return FlatResult{std::vector<float>(static_cast<std::size_t>(nMels_), 0.0f), 0, 1};
  }

  const std::int64_t left = mode == PaddingMode::center ? nFFT_ / 2 : 0;
  const std::int64_t paddedLength = left + count + left;
  std::vector<float> padded(static_cast<std::size_t>(paddedLength), 0.0f);
  float* dst = padded.data() + left;
  if (!alwaysPreemph && preemph_ == 0.0f) {
    std::copy(audio.begin(), audio.end(), dst);
  } else {
    dst[0] = audio[0] - preemph_ * lastAudioSample;
    const float negative = -preemph_;
    for (std::int64_t k = 1; k < count; ++k) dst[k] = audio[k - 1] * negative + audio[k];
  }

  const std::int64_t paddedFrames = ((frames + padTo_ - 1) / padTo_) * padTo_;
  FlatResult result;
  result.mel.assign(static_cast<std::size_t>(nMels_ * paddedFrames), 0.0f);
  result.melLength = static_cast<int>(frames);
  result.numFrames = static_cast<int>(paddedFrames);

  const std::int64_t offset = (nFFT_ - winLength_) / 2;
  std::vector<float> energies(static_cast<std::size_t>(nMels_));
  for (std::int64_t t = 0; t < frames; ++t) {
    std::fill(frame_.begin(), frame_.end(), 0.0f);
    const std::int64_t start = t * hopLength_ + offset;
    const std::int64_t n = std::min<std::int64_t>(paddedLength - start, winLength_);
    for (std::int64_t i = 0; i < n; ++i) frame_[offset + i] = padded[start + i] * hannWindow_[i];
    powerSpectrum();
    for (int m = 0; m < nMels_; ++m) {
      const float* weights = melFilterbankFlat_.data() + static_cast<std::size_t>(m) * nBins_;
      float e = 0.0f;
      for (int k = bandRanges_[m].first; k < bandRanges_[m].second; ++k) e += weights[k] * powerSpec_[k];
      energies[m] = e;
    }
    for (int m = 0; m < nMels_; ++m) {
      const float value = logValue(energies[m]);
      if (transposed) {
        result.mel[static_cast<std::size_t>(t * nMels_ + m)] = value;
      } else {
        result.mel[static_cast<std::size_t>(m * paddedFrames + t)] = value;
      }
    }
  }
  return result;
}

AudioMelSpectrogram::NestedResult AudioMelSpectrogram::compute(std::span<const float> audio) {
  const auto count = static_cast<std::int64_t>(audio.size());
  const std::int64_t frames = (count - winLength_) / hopLength_ + 1;
  NestedResult result;
  if (frames <= 0) {
    return result;
  }
  result.mel.assign(1, std::vector<std::vector<float>>(static_cast<std::size_t>(nMels_),
                                                       std::vector<float>(frames, 0.0f)));
  result.melLength = static_cast<int>(frames);
  for (std::int64_t t = 0; t < frames; ++t) {
    std::vector<float> frame(static_cast<std::size_t>(nFFT_), 0.0f);
    for (std::int64_t j = 0; j < winLength_; ++j) {
      const std::int64_t index = t * hopLength_ + j;
      if (index < count) frame[j] = audio[index] * hannWindow_[j];
    }
    frame_ = std::move(frame);
    powerSpectrum();
    for (int m = 0; m < nMels_; ++m) {
      float e = 0.0f;
      for (int k = 0; k < nBins_; ++k) e += melFilterbank_[m][k] * powerSpec_[k];
      result.mel[0][m][t] = logValue(e);
    }
  }
  frame_.assign(static_cast<std::size_t>(nFFT_), 0.0f);
  return result;
}

}  // namespace sonveil
