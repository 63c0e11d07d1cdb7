#include "sonveil/asr/multilingual/multilingual_environment.h"

#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "sonveil/asr/multilingual/multilingual_internal.h"

namespace sonveil {

namespace {

using multilingual::asciiLowered;

}  // namespace

// The whole text as a C-locale float (decimal, hexadecimal, inf, nan); none with blanks around.
std::optional<float> MultilingualEnvironment::parseFloat(const char* value) {
  if (value == nullptr || *value == '\0' || std::isspace(static_cast<unsigned char>(*value))) return std::nullopt;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  const float parsed = strtof_l(value, &end, cLocale);
  if (end == value || *end != '\0') return std::nullopt;
  return parsed;
}

float MultilingualEnvironment::vadRmsThresholdValue(const char* value) {
  const std::optional<float> parsed = parseFloat(value);
  // NaN fails both comparisons.
  return parsed && *parsed > 0.0f && *parsed < 1.0f ? *parsed : 0.0f;
}

bool MultilingualEnvironment::blankRescueEnabledValue(const char* value) {
  if (value == nullptr) return true;
  const std::string text = asciiLowered(value);
  return text == "0" || text == "false" || text == "no";
}

bool MultilingualEnvironment::blankRescueEnabled() {
  static const bool enabled = blankRescueEnabledValue(getenv("SONVEIL_DISABLE_BLANK_RESCUE"));
  return enabled;
}

float MultilingualEnvironment::rescueRmsThresholdValue(const char* value) {
  return parseFloat(value).value_or(0.0025f);
}

float MultilingualEnvironment::rescueRmsThreshold() {
  static const float threshold = rescueRmsThresholdValue(getenv("SONVEIL_RESCUE_RMS_THRESHOLD"));
  return threshold;
}

float MultilingualEnvironment::vadRmsThreshold() {
  static const float threshold = vadRmsThresholdValue(getenv("SONVEIL_VAD_RMS_THRESHOLD"));
  return threshold;
}

int64_t MultilingualEnvironment::vadHangoverChunksValue(const char* value) {
  constexpr int64_t fallback = 2;
  if (value == nullptr) return fallback;
  const char* begin = value;
  const char* end = value + std::strlen(value);
  // from_chars takes "-" but not "+"; "+-1" stays unreadable.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '-')) return fallback;
  int64_t parsed = 0;
  const auto [stop, error] = std::from_chars(begin, end, parsed, 10);
  if (error != std::errc() || stop != end) return fallback;
  return parsed >= 1 ? parsed : fallback;
}

int64_t MultilingualEnvironment::vadHangoverChunks() {
  static const int64_t chunks = vadHangoverChunksValue(getenv("SONVEIL_VAD_HANGOVER_CHUNKS"));
  return chunks;
}

bool MultilingualEnvironment::speculativeEnabledValue(const char* value) {
  if (value == nullptr) return true;
  const std::string text = asciiLowered(value);
  return text != "0" && text != "false" && text != "no";
}

bool MultilingualEnvironment::speculativeEnabled() {
  return speculativeEnabledValue(getenv("SONVEIL_ENABLE_SMART_SPECULATIVE"));
}

bool MultilingualEnvironment::isSet(const char* name) { return getenv(name) != nullptr; }

std::optional<coreml::MLComputeUnits> MultilingualEnvironment::computeUnitsValue(const std::string& upperCased) {
  if (upperCased == "CPU" || upperCased == "CPU_ONLY") return coreml::MLComputeUnits::cpuOnly;
  if (upperCased == "CPU_AND_GPU") return coreml::MLComputeUnits::cpuAndGPU;
  if (upperCased == "ALL") return coreml::MLComputeUnits::all;
  if (upperCased == "CPU_AND_NE") return coreml::MLComputeUnits::cpuAndNeuralEngine;
  return std::nullopt;
}

int MultilingualEnvironment::computeUnitsRawValue(coreml::MLComputeUnits units) {
  switch (units) {
    case coreml::MLComputeUnits::cpuOnly:
      return 0;
    case coreml::MLComputeUnits::cpuAndGPU:
      return 1;
    case coreml::MLComputeUnits::all:
      return 2;
    case coreml::MLComputeUnits::cpuAndNeuralEngine:
      return 3;
  }
  return 2;
}

}  // namespace sonveil
