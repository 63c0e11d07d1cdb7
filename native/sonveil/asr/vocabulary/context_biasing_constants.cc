#include "sonveil/asr/vocabulary/context_biasing_constants.h"

#include <cstdlib>

#include "sonveil/asr/common/c_float.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"

namespace sonveil {
namespace {

std::optional<std::string> environmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<int64_t> ContextBiasingConstants::envInt(const std::string& name) {
  auto value = environmentValue(name);
  if (!value || value->empty()) return std::nullopt;
  return vocabularyKeyId(*value);
}

std::optional<float> ContextBiasingConstants::envFloat(const std::string& name) {
  auto value = environmentValue(name);
  if (!value) return std::nullopt;
  return wholeCFloat(*value);
}

std::optional<bool> ContextBiasingConstants::envBool(const std::string& name) {
  auto value = environmentValue(name);
  if (!value) return std::nullopt;
  const std::string lower = vocab_unicode::lowercased(*value);
  if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
  if (lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
  return std::nullopt;
}

int64_t ContextBiasingConstants::defaultShortTermCbwTaperPivot() { return envInt("SONV_CBW_TAPER_PIVOT").value_or(1); }

float ContextBiasingConstants::defaultShortTermCbwTaperExponent() {
  return envFloat("SONV_CBW_TAPER_EXP").value_or(2.0f);
}

float ContextBiasingConstants::defaultSpotterRescueMinSimilarity() {
  return envFloat("SONV_SPOTTER_MIN_SIM").value_or(0.0f);
}

float ContextBiasingConstants::defaultSpotterRescueMultiWordMinSimilarity() {
  return envFloat("SONV_SPOTTER_MIN_SIM_MULTI").value_or(0.0f);
}

bool ContextBiasingConstants::defaultSpotterRescueEnabled() { return envBool("SONV_SPOTTER_RESCUE").value_or(true); }

ContextBiasingConstants::VocabSizeConfig ContextBiasingConstants::rescorerConfig(int64_t vocabSize) {
  if (vocabSize <= largeVocabThreshold) return {0.5f, 4.5f};
  if (vocabSize <= extraLargeVocabThreshold) return {0.55f, 4.5f};
  return {0.6f, 4.5f};
}

}  // namespace sonveil
