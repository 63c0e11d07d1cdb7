#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sonveil/runtime/complex_fft.h"

namespace sonveil {

// Log-mel features of mono samples: Hann window, power spectrum, Slaney mel filterbank from
// 0 Hz to half the sample rate, pre-emphasis carried across chunks by the caller, log with a
// floor. Keeps scratch state: one computation at a time per object.
class AudioMelSpectrogram {
 public:
  enum class PaddingMode { center, prePadded };
  enum class LogFloorMode { additive, clamped };

  static constexpr float defaultPreemph = 0.97f;

  struct FlatResult {
    std::vector<float> mel;
    int melLength = 0;  // frames computed
    int numFrames = 0;  // frames in `mel` after rounding up to padTo
  };
  struct NestedResult {
    std::vector<std::vector<std::vector<float>>> mel;  // [1][nMels][frames]
    int melLength = 0;
  };

  // Throws std::invalid_argument for a non-positive rate, band count, transform length or
  // hop, a window outside 1...nFFT.
  AudioMelSpectrogram(int sampleRate, int nMels, int nFFT, int hopLength, int winLength,
                      float preemph, int padTo, float logFloor, LogFloorMode logFloorMode,
                      bool windowPeriodic);

  // Mel-major: value of band m, frame t at m * numFrames + t. Always centre-padded.
  FlatResult computeFlat(std::span<const float> audio, float lastAudioSample = 0.0f);
  // Frame-major: value of band m, frame t at t * nMels + m.
  FlatResult computeFlatTransposed(std::span<const float> audio, float lastAudioSample = 0.0f,
                                   PaddingMode paddingMode = PaddingMode::center,
                                   std::optional<int> expectedFrameCount = std::nullopt);
  // No padding, no pre-emphasis; allocates per frame.
  NestedResult compute(std::span<const float> audio);

  int sampleRate() const { return sampleRate_; }
  int nMels() const { return nMels_; }
  int nFFT() const { return nFFT_; }
  int hopLength() const { return hopLength_; }
  int winLength() const { return winLength_; }
  float fMin() const { return fMin_; }
  float fMax() const { return fMax_; }
  float preemph() const { return preemph_; }
  float logFloor() const { return logFloor_; }
  LogFloorMode logFloorMode() const { return logFloorMode_; }
  int padTo() const { return padTo_; }
  bool windowPeriodic() const { return windowPeriodic_; }
  const std::vector<std::vector<float>>& getFilterbank() const { return melFilterbank_; }
  const std::vector<float>& getHannWindow() const { return hannWindow_; }

  // Slaney mel scale in single precision.
  static float hzToMel(float hz);
  static float melToHz(float mel);

 private:
  FlatResult compute(std::span<const float> audio, float lastAudioSample, PaddingMode mode,
                     std::optional<int> expectedFrameCount, bool transposed, bool alwaysPreemph);
  void powerSpectrum();
  float logValue(float energy) const;

  int sampleRate_, nFFT_, hopLength_, winLength_;
  float fMin_, fMax_, preemph_, logFloor_;
  LogFloorMode logFloorMode_;
  int nMels_, padTo_;
  bool windowPeriodic_;
  int nBins_;
  std::vector<float> hannWindow_;
  std::vector<std::vector<float>> melFilterbank_;
  std::vector<float> melFilterbankFlat_;
  std::vector<std::pair<int, int>> bandRanges_;  // non-zero bins [first, last) of each band
  std::unique_ptr<ComplexFFT> fftSetup_;
  std::vector<float> realIn_, imagIn_, realOut_, imagOut_, powerSpec_, frame_;
};

}  // namespace sonveil
