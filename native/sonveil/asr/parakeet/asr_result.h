#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sonveil/asr/common/token_timing.h"

namespace sonveil {

// Stage timings of one transcription.
struct ASRPerformanceMetrics {
  double preprocessorTime = 0;
  double encoderTime = 0;
  double decoderTime = 0;
  double totalProcessingTime = 0;
  float rtfx = 0;
  float peakMemoryMB = 0;
  std::optional<float> gpuUtilization;

  // Eight lines: "Performance Metrics:", then one per figure; no final line feed.
  std::string summary() const;

  bool operator==(const ASRPerformanceMetrics&) const = default;
};

// The transcript of one recognizer call.
struct ASRResult {
  std::string text;
  float confidence = 0;
  double duration = 0;        // seconds of audio
  double processingTime = 0;  // wall-clock seconds
  std::optional<std::vector<TokenTiming>> tokenTimings;
  std::optional<ASRPerformanceMetrics> performanceMetrics;
  std::optional<std::vector<std::string>> ctcDetectedTerms;
  std::optional<std::vector<std::string>> ctcAppliedTerms;

  // duration / processingTime in single precision; not encoded.
  float rtfx() const;

  // A copy with the text and the two term lists replaced.
  ASRResult withRescoring(const std::string& newText,
                          std::optional<std::vector<std::string>> detected = std::nullopt,
                          std::optional<std::vector<std::string>> applied = std::nullopt) const;

  bool operator==(const ASRResult&) const = default;
};

// JSON objects keyed by the field names; absent optionals are left out. Decoding throws
// nlohmann::json exceptions for a missing required key or a value of the wrong kind.
void to_json(nlohmann::json& json, const ASRPerformanceMetrics& value);
void from_json(const nlohmann::json& json, ASRPerformanceMetrics& value);
void to_json(nlohmann::json& json, const ASRResult& value);
void from_json(const nlohmann::json& json, ASRResult& value);

}  // namespace sonveil
