#pragma once

#include <vector>

namespace sonveil {

// In-place clean-up filters for synthesized speech. Each call starts its filter from rest.
struct AudioPostProcessor {
  static void removeRumble(std::vector<float>& samples, float sampleRate, float cutoffHz);
  static void deEss(std::vector<float>& samples, float sampleRate, float cutoffHz,
                    float reductionDb);
  static void smoothHighFrequencies(std::vector<float>& samples, float sampleRate,
                                    float cutoffHz);
  static void applyTtsPostProcessing(std::vector<float>& samples, float sampleRate,
                                     float deEssAmount, bool smoothing);
};

}  // namespace sonveil
