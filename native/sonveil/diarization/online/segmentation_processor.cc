#include "sonveil/diarization/online/segmentation_processor.h"

#include <array>

#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/zero_copy_feature_provider.h"

namespace sonveil {

namespace {

constexpr int kClasses = 7;
constexpr int kSpeakers = 3;

// Local speakers of each powerset class.
constexpr std::array<std::array<bool, kSpeakers>, kClasses> kPowerset{{
    {false, false, false},
    {true, false, false},
    {false, true, false},
    {false, false, true},
    {true, true, false},
    {true, false, true},
    {false, true, true},
}};

}  // namespace

SegmentationProcessor::Result SegmentationProcessor::getSegments(std::span<const float> audioChunk,
                                                                 const coreml::MLModel& segmentationModel,
                                                                 int chunkSize) const {
  auto input = memoryOptimizer_.createAlignedArray({1, 1, chunkSize}, coreml::DataType::Float32);
  memoryOptimizer_.optimizedCopy(audioChunk.first(std::min<std::size_t>(audioChunk.size(), static_cast<std::size_t>(chunkSize))),
                                 *input, 0, /*pad=*/true);
  auto output = segmentationModel.prediction(ZeroCopyDiarizerFeatureProvider({{"audio", coreml::MLFeatureValue(input)}}));
  const coreml::MLMultiArrayPtr scores = output->multiArray("segments");
  if (!scores) throw DiarizerError::processingFailed("Missing segments output from segmentation model");
  const auto& shape = scores->shape();
  if (shape.size() != 3 || shape[0] < 1 || shape[1] < 1) {
    std::string dims;
    for (int64_t d : shape) dims += (dims.empty() ? "" : ", ") + std::to_string(d);
    throw DiarizerError::processingFailed("Segmentation output has shape [" + dims +
                                          "], expected [batch, frames, classes] with at least one frame");
  }
  const int64_t classes = shape[2];
  std::vector<std::vector<float>> classScores(static_cast<std::size_t>(shape[1]),
                                              std::vector<float>(static_cast<std::size_t>(classes)));
  for (int64_t f = 0; f < shape[1]; ++f) {
    for (int64_t k = 0; k < classes; ++k) classScores[f][k] = static_cast<float>(scores->value({0, f, k}));
  }
  return {{powersetConversion(classScores)}, std::move(output)};
}

std::vector<std::vector<float>> SegmentationProcessor::powersetConversion(
    const std::vector<std::vector<float>>& classScores) {
  std::vector<std::vector<float>> frames;
  frames.reserve(classScores.size());
  for (const auto& scores : classScores) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < scores.size(); ++k) {
      if (scores[k] > scores[best]) best = k;
    }
    // A winning class beyond the table names no speaker we know: the frame counts as silent.
    std::vector<float> speakers(kSpeakers, 0.0f);
    if (best < kPowerset.size()) {
      for (int s = 0; s < kSpeakers; ++s) speakers[s] = kPowerset[best][s] ? 1.0f : 0.0f;
    }
    frames.push_back(std::move(speakers));
  }
  return frames;
}

}  // namespace sonveil
