#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace sonveil {

// The Cohere encoder's input features: log-mel energies (pre-emphasized, centre-padded signal,
// Slaney filters) with each mel row shifted to zero mean and scaled to unit deviation over the
// frames that carry audio. Rows are float; their mean and deviation are summed in double.
// Immutable once built, so threads may share one.
class CohereMelSpectrogram {
 public:
  struct Config {
    int64_t sampleRate;
    int64_t winLength;
    int64_t hopLength;  // positive
    int64_t nMels;
    float fMin;
    float fMax;
    float preemph;  // 0 switches pre-emphasis off
    float magPower;  // 1 magnitude, 2 power
    float logZeroGuard;
    float cmvnEpsilon;
  };

  using Matrix = std::vector<std::vector<float>>;  // rows of frames

  struct Output {
    Matrix mel;  // nMels rows of T frames
    int64_t validFrames = 0;
  };

  // Throws std::invalid_argument: "vDSP.FFT setup failed for n=<nFFT>" when the transform
  // cannot be set up (a winLength below 2), or for a hopLength that is not positive.
  explicit CohereMelSpectrogram(const Config& config);

  const Config& config() const { return config_; }
  // The smallest power of two (from 2) that is at least winLength.
  int64_t nFFT() const { return nFFT_; }
  const std::vector<float>& paddedWindow() const { return paddedWindow_; }
  const Matrix& melFilter() const { return melFilter_; }

  // T = n / hop + 1 frames (at least one, also for empty audio); frames from n / hop on are 0.
  Output compute(std::span<const float> audio) const;
  int64_t validFrameCount(int64_t samples) const;

  // Cuts every row to, or pads it with zeros up to, `fixedFrames` (the first row's length
  // decides); the feature length is min(fixedFrames, validFrames).
  static std::pair<Matrix, int64_t> padOrTruncate(Matrix mel, int64_t validFrames, int64_t fixedFrames);

  static Matrix slaneyMelFilter(int64_t sampleRate, int64_t nFFT, int64_t nMels, float fMin, float fMax);

 private:
  Config config_;
  int64_t nFFT_ = 2;
  std::vector<float> paddedWindow_;
  Matrix melFilter_;
  std::vector<std::pair<int64_t, int64_t>> filterRanges_;  // non-zero bins [first, last) per row
};

}  // namespace sonveil
