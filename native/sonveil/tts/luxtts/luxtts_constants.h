#pragma once

#include <cstdint>
#include <vector>

namespace sonveil {

// Every fixed number of the LuxTTS pipeline.
namespace LuxTtsConstants {

inline constexpr int64_t melSampleRate = 24000;
inline constexpr int64_t outputSampleRate = 48000;
inline constexpr int64_t nFFT = 1024;
inline constexpr int64_t hopLength = 256;
inline constexpr int64_t nMels = 100;
inline constexpr float logMelFloor = 1e-7f;
inline constexpr float featScale = 0.1f;
inline constexpr int64_t maxTokens = 256;
inline constexpr int64_t maxFrames = 1024;
inline constexpr int64_t featDim = 100;
inline constexpr int64_t numSteps = 4;
inline constexpr double tShift = 0.5;
inline constexpr float guidanceScale = 3.0f;
inline constexpr float defaultSpeed = 1.0f;
inline constexpr float targetRms = 0.1f;
inline constexpr double maxPromptSeconds = 5.0;
inline constexpr int64_t maxPromptSamples = static_cast<int64_t>(maxPromptSeconds * melSampleRate);
inline const std::vector<int64_t>& vocoderBuckets() {
  static const std::vector<int64_t> buckets{282, 555};
  return buckets;
}
inline constexpr int64_t hop48k = 512;
inline constexpr uint64_t defaultSeed = 42;
inline constexpr int64_t continuationSpanTokens = 102;
inline constexpr int64_t minimumSpanTokens = 8;
inline constexpr double maxPromptFramesPerToken = 12.0;
inline constexpr int64_t spuriousPauseRetries = 3;
inline constexpr float pauseFloorDb = -45.0f;
inline constexpr double pauseMinimumSeconds = 0.08;
inline constexpr uint64_t continuationSeedStride = 64;
inline constexpr int64_t continuationSpanFrameBudget = 468;
inline constexpr double continuationCrossfadeSeconds = 0.03;

// -45 dB as a power ratio.
inline constexpr float pauseFloorPowerRatio = 3.1622778e-5f;
// 0.03 s at 48 kHz.
inline constexpr int64_t crossfadeSamples = 1440;
// ln(1e-7): the log-mel of silence, and the filler of vocoder frames beyond the generated ones.
inline constexpr float logMelFloorLog = -16.118095f;

}  // namespace LuxTtsConstants

}  // namespace sonveil
