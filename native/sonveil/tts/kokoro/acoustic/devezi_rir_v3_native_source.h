#pragma once

#include <filesystem>
#include <span>
#include <vector>

namespace sonveil {

// The v3 vocoder's harmonic excitation, computed on the CPU from the prosody model's F0 curve:
// nine sine harmonics with a voiced/unvoiced offset, mixed linearly through a tanh, then the
// magnitude and phase of its short-time spectrum (20-point frames, hop 5) from real and
// imaginary bases. Immutable; both computations may run on any thread.
class DeveziRirV3NativeSource {
 public:
  struct Parameters {
    std::vector<float> linearWeights;  // 9: harmonics 1...9
    float linearBias = 0;
    std::vector<float> realBasis;  // 11 x 20, row-major
    std::vector<float> imagBasis;  // 11 x 20, row-major; rows 1...9 used
  };

  static constexpr int samplesPerFrame = 300;
  static constexpr int maxFrames = 4000;

  // Reads "native-source.json": read and decoding errors pass through; invalidInput "Invalid
  // native source parameters" for wrong counts or a non-finite number.
  explicit DeveziRirV3NativeSource(const std::filesystem::path& parametersURL);
  // The same checks on parameters at hand.
  explicit DeveziRirV3NativeSource(Parameters parameters);

  const Parameters& parameters() const { return parameters_; }

  // 300 samples per F0 value; invalidInput unless 1...4000 finite values.
  std::vector<float> waveform(std::span<const float> f0) const;
  // 22 x F values (F = samples / 5 + 1): rows 0-10 the magnitudes of bins 0-10, rows 11-21
  // their phases. invalidInput for an empty or non-finite waveform.
  std::vector<float> spectrum(std::span<const float> waveform) const;

 private:
  Parameters parameters_;
};

}  // namespace sonveil
