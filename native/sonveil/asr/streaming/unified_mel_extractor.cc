#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/runtime/prediction_helpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sonveil {

UnifiedMelExtractor UnifiedMelExtractor::make(int64_t nMels, int64_t windowSamples) {
  UnifiedMelExtractor extractor;
  extractor.mel = std::make_shared<AudioMelSpectrogram>(16000, static_cast<int>(nMels), /*nFFT=*/512,
                                                        static_cast<int>(hopLength), /*winLength=*/400,
                                                        /*preemph=*/0.97f, /*padTo=*/0, /*logFloor=*/5.9604645e-8f,
                                                        AudioMelSpectrogram::LogFloorMode::additive,
                                                        /*windowPeriodic=*/false);
  extractor.nMels = nMels;
  extractor.windowSamples = windowSamples;
  extractor.totalFrames = windowSamples / hopLength + 1;
  return extractor;
}

void UnifiedMelExtractor::normalizePerFeature(std::span<float> values, int64_t nMels, int64_t totalFrames,
                                              int64_t validFrames) {
  if (validFrames < 1) {
    std::fill(values.begin(), values.end(), 0.0f);
    return;
  }
  const float count = static_cast<float>(validFrames);
  const float divisor = validFrames > 1 ? static_cast<float>(validFrames - 1) : 1.0f;
  for (int64_t m = 0; m < nMels; ++m) {
    float sum = 0;
    for (int64_t t = 0; t < validFrames; ++t) sum += values[t * nMels + m];
    const float mean = sum / count;
    float squares = 0;
    for (int64_t t = 0; t < validFrames; ++t) {
      const float d = values[t * nMels + m] - mean;
      squares += d * d;
    }
    // The epsilon goes on the deviation, not the variance.
    const float scale = std::sqrt(squares / divisor) + 0.00001f;
    for (int64_t t = 0; t < validFrames; ++t) values[t * nMels + m] = (values[t * nMels + m] - mean) / scale;
    for (int64_t t = validFrames; t < totalFrames; ++t) values[t * nMels + m] = 0.0f;
  }
}

std::pair<coreml::MLMultiArrayPtr, coreml::MLMultiArrayPtr> UnifiedMelExtractor::features(
    std::span<const float> window, int64_t validCount) const {
  if (static_cast<int64_t>(window.size()) != windowSamples) {
    throw std::invalid_argument("Unified mel window of " + std::to_string(window.size()) + " samples, expected " +
                                std::to_string(windowSamples));
  }
  auto spectrum = mel->computeFlatTransposed(window, 0.0f, AudioMelSpectrogram::PaddingMode::center,
                                             static_cast<int>(totalFrames));
  const int64_t validFrames = std::clamp<int64_t>(validCount / hopLength, 0, totalFrames);
  normalizePerFeature(spectrum.mel, nMels, totalFrames, validFrames);

  auto features = MLMultiArray::make({1, nMels, totalFrames}, DataType::Float32);
  float* out = features->data<float>();
  for (int64_t t = 0; t < totalFrames; ++t) {
    for (int64_t m = 0; m < nMels; ++m) out[m * totalFrames + t] = spectrum.mel[t * nMels + m];
  }
  auto length = MLMultiArray::make({1}, DataType::Int32);
  length->data<int32_t>()[0] = static_cast<int32_t>(validFrames);
  return {features, length};
}

}  // namespace sonveil
