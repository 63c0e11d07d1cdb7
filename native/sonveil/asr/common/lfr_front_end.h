#pragma once

#include <array>
#include <span>

namespace sonveil {

// The front end the Paraformer and SenseVoice models share: 16 kHz audio at 16-bit scale into a
// preprocessor that makes low-frame-rate features (560 values a frame), and encoders compiled
// for a fixed set of frame counts the features are padded to.
struct LfrFrontEnd {
  LfrFrontEnd() = delete;

  static constexpr int featureDim = 560;
  static constexpr std::array<int, 5> buckets = {128, 256, 512, 1024, 1800};
  static constexpr int sampleRate = 16000;
  static constexpr float waveformScale = 32768.0f;

  // The first of the ascending `buckets` not below the count; the largest past every bucket,
  // and 1800 for an empty list.
  static int pickBucket(std::span<const int> buckets, int frames);
};

}  // namespace sonveil
