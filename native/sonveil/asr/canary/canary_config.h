#pragma once

#include <array>
#include <cstdint>

namespace sonveil {

// Fixed geometry of the converted Canary 1B v2 models and the decoder prompt.
struct CanaryConfig {
  CanaryConfig() = delete;

  static constexpr int sampleRate = 16000;
  static constexpr int maxSamples = 240000;
  static constexpr double chunkOverlapSeconds = 3.0;
  static constexpr int chunkOverlapSamples = 48000;
  static constexpr int melDim = 128;
  static constexpr int melFrames = 1501;
  static constexpr int encoderHidden = 1024;
  static constexpr int encoderFrames = 188;
  static constexpr int maxDecoderSteps = 128;
  static constexpr int vocabSize = 16384;
  static constexpr int eosId = 3;
  static constexpr int padId = 2;
  static constexpr int bosId = 4;
  // English transcription with punctuation.
  static constexpr std::array<int32_t, 10> promptEnTranscribePnc = {16053, 7, 4, 16, 64, 64, 5, 9, 11, 13};
};

}  // namespace sonveil
