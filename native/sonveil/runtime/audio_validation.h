#pragma once

#include <span>
#include <string>
#include <vector>

namespace sonveil {

struct AudioValidationResult {
  bool isValid = false;
  float durationSeconds = 0;
  std::vector<std::string> issues;
};

// Quick sanity checks of 16 kHz audio and of speaker embeddings.
struct AudioValidation {
  AudioValidationResult validateAudio(std::span<const float> samples) const;
  bool validateEmbedding(std::span<const float> embedding) const;
  static float calculateRMSEnergy(std::span<const float> samples);
};

}  // namespace sonveil
