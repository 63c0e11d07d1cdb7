#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sonveil {

// The tuning values of vocabulary boosting: fixed constants, the vocabulary-size presets and
// five values the process environment may override (read again at every access).
struct ContextBiasingConstants {
  static constexpr int64_t wildcardTokenId = -1;
  static constexpr int64_t defaultBlankId = 1024;
  static constexpr float defaultMinSpotterScore = -15.0f;
  static constexpr float defaultMinVocabCtcScore = -12.0f;
  static constexpr float ctcTemperature = 1.0f;
  static constexpr float blankBias = 0.0f;
  static constexpr float minSimilarityFloor = 0.5f;
  static constexpr float defaultMinSimilarity = 0.52f;
  static constexpr float defaultMinCombinedConfidence = 0.54f;
  static constexpr float lengthRatioThreshold = 0.75f;
  static constexpr float shortWordSimilarity = 0.8f;
  static constexpr float stopwordSpanSimilarity = 0.85f;
  static constexpr float defaultCbw = 3.0f;
  static constexpr float defaultAlpha = 0.5f;
  static constexpr double defaultMarginSeconds = 0.1;
  static constexpr int64_t largeVocabThreshold = 10;
  static constexpr int64_t extraLargeVocabThreshold = 100;
  static constexpr int64_t baselineTokenCountForThreshold = 3;
  static constexpr float thresholdRelaxationPerToken = 1.0f;
  static constexpr int64_t defaultReferenceTokenCount = 3;
  static constexpr bool defaultUseAdaptiveThresholds = true;
  static constexpr int64_t shortWordMaxLength = 4;
  static constexpr bool useBkTree = false;
  static constexpr int64_t bkTreeMaxDistance = 3;

  // "SONV_CBW_TAPER_PIVOT", else 1.
  static int64_t defaultShortTermCbwTaperPivot();
  // "SONV_CBW_TAPER_EXP", else 2.0.
  static float defaultShortTermCbwTaperExponent();
  // "SONV_SPOTTER_MIN_SIM", else 0.
  static float defaultSpotterRescueMinSimilarity();
  // "SONV_SPOTTER_MIN_SIM_MULTI", else 0.
  static float defaultSpotterRescueMultiWordMinSimilarity();
  // "SONV_SPOTTER_RESCUE", else true.
  static bool defaultSpotterRescueEnabled();

  struct VocabSizeConfig {
    float minSimilarity = 0;
    float cbw = 0;
    bool operator==(const VocabSizeConfig&) const = default;
  };
  // 0.5 up to 10 terms (zero and negative sizes included), 0.55 up to 100, 0.6 above; cbw 4.5.
  static VocabSizeConfig rescorerConfig(int64_t vocabSize);

  // The whole value: an optional sign and ASCII digits that fit 64 bits.
  static std::optional<int64_t> envInt(const std::string& name);
  // The whole value as the C library reads a float in the C locale; no leading blank.
  static std::optional<float> envFloat(const std::string& name);
  // Lower-cased: "1", "true", "yes", "on" or "0", "false", "no", "off".
  static std::optional<bool> envBool(const std::string& name);
};

}  // namespace sonveil
