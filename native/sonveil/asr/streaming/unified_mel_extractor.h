#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "platform/coreml/ml_multi_array.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"

namespace sonveil {

// The Unified encoder's inputs for one fixed-size window: a log-mel matrix normalised per bin
// over the window's real audio, and the number of real frames.
struct UnifiedMelExtractor {
  static constexpr int64_t hopLength = 160;

  std::shared_ptr<AudioMelSpectrogram> mel;
  int64_t nMels = 128;
  int64_t windowSamples = 0;
  int64_t totalFrames = 1;

  // The front end of the Unified models over windows of `windowSamples` samples.
  static UnifiedMelExtractor make(int64_t nMels, int64_t windowSamples);

  // `window` holds windowSamples samples, real audio first. Returns the float
  // [1, nMels, totalFrames] features and the int32 [1] count of valid frames.
  std::pair<coreml::MLMultiArrayPtr, coreml::MLMultiArrayPtr> features(std::span<const float> window,
                                                                      int64_t validCount) const;

  // Mean 0 and unit spread per bin over the first validFrames frames of a frame-major matrix;
  // every other value becomes 0.
  static void normalizePerFeature(std::span<float> frameMajor, int64_t nMels, int64_t totalFrames,
                                  int64_t validFrames);
};

}  // namespace sonveil
