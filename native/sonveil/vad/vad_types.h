#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/coreml/ml_model_configuration.h"

namespace sonveil {

// The rate of the audio segmentation and streaming detection count positions in.
inline constexpr double kVadSampleRate = 16000.0;

// seconds × rate truncated toward zero. Throws std::out_of_range when the product is not
// finite or does not fit a signed 64-bit integer: a wrapped or clamped position would
// silently misplace audio.
std::int64_t samplesFromSeconds(double seconds, double sampleRate);

// Detector settings.
struct VadConfig {
  float defaultThreshold = 0.85f;
  bool debugMode = false;  // kept with the settings; nothing consults it
  coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::cpuAndNeuralEngine;

  VadConfig() = default;
  VadConfig(float defaultThreshold, bool debugMode, coreml::MLComputeUnits computeUnits)
      : defaultThreshold(defaultThreshold), debugMode(debugMode), computeUnits(computeUnits) {}

  static VadConfig defaultConfig() { return {}; }
};

// Segmentation and streaming settings. The constructor refuses out-of-range values with
// std::invalid_argument in every build type; fields may be changed afterwards.
struct VadSegmentationConfig {
  double minSpeechDuration = 0.15;
  double minSilenceDuration = 0.75;
  double maxSpeechDuration = 14.0;  // +infinity: no limit
  double speechPadding = 0.1;
  float silenceThresholdForSplit = 0.3f;
  std::optional<float> negativeThreshold;
  float negativeThresholdOffset = 0.15f;
  double minSilenceAtMaxSpeech = 0.098;
  bool useMaxPossibleSilenceAtMaxSpeech = true;

  VadSegmentationConfig() = default;
  VadSegmentationConfig(double minSpeechDuration, double minSilenceDuration,
                        double maxSpeechDuration, double speechPadding,
                        float silenceThresholdForSplit, std::optional<float> negativeThreshold,
                        float negativeThresholdOffset, double minSilenceAtMaxSpeech,
                        bool useMaxPossibleSilenceAtMaxSpeech);

  static VadSegmentationConfig defaultConfig() { return {}; }

  // The configured negative threshold, else base − offset (0.01 when that is 0.01 or less).
  float effectiveNegativeThreshold(float baseThreshold) const;
};

// Speech threshold and negative (silence) threshold used by streaming and segmentation.
struct VadThresholds {
  float speech;
  float negative;
};
VadThresholds thresholdPair(const VadSegmentationConfig& config, float defaultThreshold);

// Recurrent model state carried from one 4096-sample chunk to the next.
struct VadState {
  static constexpr int contextLength = 64;
  std::vector<float> hiddenState;
  std::vector<float> cellState;
  std::vector<float> context;

  static VadState initial();
  bool operator==(const VadState&) const = default;
};

struct VadResult {
  float probability = 0;
  bool isVoiceActive = false;
  double processingTime = 0;
  VadState outputState;
};

// A speech segment in seconds.
struct VadSegment {
  double startTime = 0;
  double endTime = 0;

  double duration() const { return endTime - startTime; }
  // Truncated toward zero; throw std::out_of_range like samplesFromSeconds.
  std::int64_t startSample(double sampleRate) const;
  std::int64_t endSample(double sampleRate) const;
  std::int64_t sampleCount(double sampleRate) const;
  bool operator==(const VadSegment&) const = default;
};

struct VadStreamState {
  VadState modelState;
  bool triggered = false;
  std::optional<std::int64_t> tempEndSample;  // pending-silence mark
  std::int64_t processedSamples = 0;

  static VadStreamState initial() { return {VadState::initial(), false, std::nullopt, 0}; }
  bool operator==(const VadStreamState&) const = default;
};

struct VadStreamEvent {
  enum class Kind { speechStart, speechEnd };
  Kind kind = Kind::speechStart;
  std::int64_t sampleIndex = 0;
  std::optional<double> time;

  bool isStart() const { return kind == Kind::speechStart; }
  bool isEnd() const { return kind == Kind::speechEnd; }
  bool operator==(const VadStreamEvent&) const = default;
};

struct VadStreamResult {
  VadStreamState state;
  std::optional<VadStreamEvent> event;
  float probability = 0;
};

}  // namespace sonveil
