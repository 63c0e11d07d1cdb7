#include "sonveil/diarization/online/embedding_extractor.h"

#include <algorithm>
#include <cstring>

#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/zero_copy_feature_provider.h"

namespace sonveil {

namespace {

// Repeats values[0, filled) end to end until `length` values are filled.
void repeatByDoubling(float* values, int64_t filled, int64_t length) {
  while (filled > 0 && filled < length) {
    const int64_t count = std::min(length - filled, filled);
    std::memcpy(values + filled, values, static_cast<std::size_t>(count) * sizeof(float));
    filled += count;
  }
}

// The first 256 values of the output in storage order.
std::vector<float> embeddingValues(const coreml::MLMultiArray& output) {
  if (output.count() < static_cast<int64_t>(EmbeddingExtractor::embeddingSize)) {
    throw DiarizerError::processingFailed("Embedding output holds " + std::to_string(output.count()) +
                                          " values, expected at least 256");
  }
  std::vector<float> values(EmbeddingExtractor::embeddingSize);
  if (output.isContiguous()) {
    if (output.dataType() == coreml::DataType::Float32) {
      std::memcpy(values.data(), output.data<float>(), values.size() * sizeof(float));
    } else {
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(output.value(static_cast<int64_t>(i)));
    }
  } else {
    // Row 0 as laid out: read through the strides in logical order.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(output.value(static_cast<int64_t>(i)));
  }
  return values;
}

}  // namespace

EmbeddingExtractor::EmbeddingExtractor(std::shared_ptr<coreml::MLModel> embeddingModel)
    : wespeakerModel_(std::move(embeddingModel)) {
  logger_.info("EmbeddingExtractor ready with ANE memory optimizer");
}

std::vector<std::vector<float>> EmbeddingExtractor::getEmbeddings(std::span<const float> audio,
                                                                  const std::vector<std::vector<float>>& masks,
                                                                  float minActivityThreshold) const {
  std::vector<std::vector<float>> embeddings;
  if (masks.empty()) return embeddings;
  const auto frames = static_cast<int64_t>(masks.front().size());
  for (const auto& mask : masks) {
    if (static_cast<int64_t>(mask.size()) != frames) {
      throw DiarizerError::processingFailed("Speaker masks differ in length: " + std::to_string(mask.size()) + " and " +
                                            std::to_string(frames) + " frames");
    }
  }

  auto waveform = memoryOptimizer_.createAlignedArray({3, modelSamples}, coreml::DataType::Float32);
  auto maskBuffer = memoryOptimizer_.createAlignedArray({3, frames}, coreml::DataType::Float32);
  const auto n = static_cast<int64_t>(audio.size());
  memoryOptimizer_.optimizedCopy(audio, *waveform, 0, /*pad=*/false);
  if (n >= 1 && n < modelSamples) repeatByDoubling(waveform->data<float>(), n, modelSamples);
  const int64_t validFrames = std::min(frames, (frames * n + modelSamples / 2) / modelSamples);

  for (const auto& mask : masks) {
    float activity = 0;
    for (float v : mask) activity += v;
    if (activity < minActivityThreshold) {
      embeddings.emplace_back(embeddingSize, 0.0f);
      continue;
    }
    resetData(*maskBuffer, 0.0);
    float* row = maskBuffer->data<float>();
    std::copy_n(mask.begin(), validFrames, row);
    if (validFrames > 0 && validFrames < frames) repeatByDoubling(row, validFrames, frames);
    const auto output = wespeakerModel_->prediction(ZeroCopyDiarizerFeatureProvider(
        {{"waveform", coreml::MLFeatureValue(waveform)}, {"mask", coreml::MLFeatureValue(maskBuffer)}}));
    const coreml::MLMultiArrayPtr embedding = output->multiArray("embedding");
    embeddings.push_back(embedding ? embeddingValues(*embedding) : std::vector<float>(embeddingSize, 0.0f));
  }
  return embeddings;
}

}  // namespace sonveil
