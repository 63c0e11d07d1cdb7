#include "sonveil/runtime/audio_validation.h"

#include <cmath>

namespace sonveil {

float AudioValidation::calculateRMSEnergy(std::span<const float> samples) {
  if (samples.empty()) return 0;
  float sum = 0;
  for (float s : samples) sum += s * s;
  return std::sqrt(sum / static_cast<float>(samples.size()));
}

AudioValidationResult AudioValidation::validateAudio(std::span<const float> samples) const {
  AudioValidationResult r;
  r.durationSeconds = static_cast<float>(samples.size()) / 16000.0f;
  if (r.durationSeconds < 1) r.issues.push_back("Audio too short (minimum 1 second)");
  if (samples.empty()) r.issues.push_back("No audio data");
  if (calculateRMSEnergy(samples) < 0.01f) {
    r.issues.push_back("Audio too quiet or silent");
    r.isValid = false;
    return r;
  }
  r.isValid = r.issues.empty();
  return r;
}

bool AudioValidation::validateEmbedding(std::span<const float> embedding) const {
  if (embedding.empty()) return false;
  float sum = 0;
  for (float v : embedding) {
    if (!std::isfinite(v)) return false;
    sum += v * v;
  }
  return std::sqrt(sum) > 0.1f;
}

}  // namespace sonveil
