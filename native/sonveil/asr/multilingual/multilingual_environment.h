#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/coreml/ml_model_configuration.h"

namespace sonveil {

// The tuning switches of the multilingual streaming engine. Each rule comes in two forms: the
// value function (null: variable absent) that tests can drive, and the reading the engine uses.
struct MultilingualEnvironment {
  // SONVEIL_VAD_RMS_THRESHOLD: a float in the C locale (decimal, hexadecimal, inf, nan), whole
  // text, used only strictly between 0 and 1; 0 (gate off) otherwise. Read once per process.
  static float vadRmsThresholdValue(const char* value);
  static float vadRmsThreshold();
  // SONVEIL_VAD_HANGOVER_CHUNKS: a base-10 int64 with optional sign, used when ≥ 1; 2 otherwise.
  // Read once per process.
  static int64_t vadHangoverChunksValue(const char* value);
  static int64_t vadHangoverChunks();
  // SONVEIL_ENABLE_SMART_SPECULATIVE: off only for "0", "false" or "no" in any letter case.
  static bool speculativeEnabledValue(const char* value);
  static bool speculativeEnabled();
  // SONVEIL_DISABLE_BLANK_RESCUE: the rescue stays on when absent or "0", "false", "no" in any
  // letter case; any other value (the empty one included) switches it off. Once per process.
  static bool blankRescueEnabledValue(const char* value);
  static bool blankRescueEnabled();
  // SONVEIL_RESCUE_RMS_THRESHOLD: a float in the C locale, whole text, used as read; 0.0025 when
  // absent or unreadable. Once per process.
  static float rescueRmsThresholdValue(const char* value);
  static float rescueRmsThreshold();
  // Whether the variable is present, with any value (the empty one included).
  static bool isSet(const char* name);
  // Compute units named by an upper-cased value: CPU / CPU_ONLY, CPU_AND_GPU, ALL, CPU_AND_NE.
  static std::optional<coreml::MLComputeUnits> computeUnitsValue(const std::string& upperCased);
  // The raw number of compute units as the platform numbers them.
  static int computeUnitsRawValue(coreml::MLComputeUnits units);
  // The whole text as a C-locale float (decimal, hexadecimal, inf, nan), no blanks around it.
  static std::optional<float> parseFloat(const char* value);
};

}  // namespace sonveil
