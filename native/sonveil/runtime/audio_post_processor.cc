#include "sonveil/runtime/audio_post_processor.h"

#include <cmath>

namespace sonveil {
namespace {
constexpr float kTwoPi = 6.283185f;
}

void AudioPostProcessor::removeRumble(std::vector<float>& x, float sampleRate, float cutoffHz) {
  if (x.size() < 2) return;
  const float rc = 1.0f / (cutoffHz * kTwoPi);
  const float dt = 1.0f / sampleRate;
  const float alpha = rc / (dt + rc);
  float prevIn = x[0];
  float prevOut = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    const float in = x[i];
    const float y = alpha * ((prevOut + in) - prevIn);
    x[i] = y;
    prevIn = in;
    prevOut = y;
  }
}

void AudioPostProcessor::smoothHighFrequencies(std::vector<float>& x, float sampleRate,
                                               float cutoffHz) {
  if (x.size() < 2) return;
  const float rc = 1.0f / (cutoffHz * kTwoPi);
  const float dt = 1.0f / sampleRate;
  const float alpha = dt / (dt + rc);
  float prevOut = x[0];
  for (size_t i = 1; i < x.size(); ++i) {
    const float y = ((1.0f - alpha) * prevOut) + (alpha * x[i]);
    x[i] = y;
    prevOut = y;
  }
}

void AudioPostProcessor::deEss(std::vector<float>& x, float sampleRate, float cutoffHz,
                               float reductionDb) {
  if (x.size() < 3) return;
  const float A = std::pow(10.0f, reductionDb / 40.0f);
  const float w0 = (cutoffHz * kTwoPi) / sampleRate;
  const float s = std::sin(w0);
  const float c = std::cos(w0);
  const float alpha = s / 1.414f;
  const float k = std::sqrt(A) + std::sqrt(A);
  const float ak = alpha * k;
  const float p = A + 1.0f;
  const float q = A - 1.0f;
  const float qc = c * q;
  float b0 = A * ((p + qc) + ak);
  float b1 = (-2.0f * A) * (q + c * p);
  float b2 = A * ((p + qc) - ak);
  const float a0 = (p - qc) + ak;
  float a1 = (q - c * p) + (q - c * p);
  float a2 = (p - qc) - ak;
  b0 /= a0;
  b1 /= a0;
  b2 /= a0;
  a1 /= a0;
  a2 /= a0;
  float z1 = 0, z2 = 0;
  for (float& v : x) {
    const float in = v;
    const float y = b0 * in + z1;
    z1 = z2 + (b1 * in - a1 * y);
    z2 = b2 * in - a2 * y;
    v = y;
  }
}

void AudioPostProcessor::applyTtsPostProcessing(std::vector<float>& x, float sampleRate,
                                                float deEssAmount, bool smoothing) {
  removeRumble(x, sampleRate, 80.0f);
  if (deEssAmount < 0) deEss(x, sampleRate, 6000.0f, deEssAmount);
  if (smoothing) smoothHighFrequencies(x, sampleRate, 10000.0f);
}

}  // namespace sonveil
