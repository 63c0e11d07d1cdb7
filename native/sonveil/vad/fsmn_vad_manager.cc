#include "sonveil/vad/fsmn_vad_manager.h"

#include <cstring>
#include <string>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr std::int64_t kFeatureWidth = 400;
constexpr std::int64_t kBuckets[] = {512, 1024, 2048, 3072};

}  // namespace

std::shared_ptr<FsmnVadManager> FsmnVadManager::load(const ProgressHandler& progressHandler) {
  return std::make_shared<FsmnVadManager>(FsmnVadModels::downloadAndLoad(progressHandler));
}

std::int64_t FsmnVadManager::bucket(std::int64_t frames) {
  for (std::int64_t b : kBuckets) {
    if (b >= frames) return b;
  }
  return kBuckets[std::size(kBuckets) - 1];
}

std::vector<FsmnVadSegment> FsmnVadManager::detect(const std::filesystem::path& audioURL) {
  const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
  return detect(samples);
}

std::vector<FsmnVadSegment> FsmnVadManager::detect(std::span<const float> audio) {
  std::lock_guard lock(mutex_);
  return fsmn::decide(silenceProbabilitiesLocked(audio));
}

std::vector<float> FsmnVadManager::chunkSilence(std::span<const float> samples) {
  std::lock_guard lock(mutex_);
  return chunkSilenceLocked(samples);
}

std::vector<float> FsmnVadManager::silenceProbabilities(std::span<const float> audio) {
  std::lock_guard lock(mutex_);
  return silenceProbabilitiesLocked(audio);
}

std::vector<float> FsmnVadManager::silenceProbabilitiesLocked(std::span<const float> audio) {
  return fsmn::concatenateChunks(
      static_cast<std::int64_t>(audio.size()), [&](std::int64_t start, std::int64_t end) {
        return chunkSilenceLocked(audio.subspan(static_cast<std::size_t>(start),
                                                static_cast<std::size_t>(end - start)));
      });
}

std::vector<float> FsmnVadManager::chunkSilenceLocked(std::span<const float> samples) {
  const auto n = static_cast<std::int64_t>(samples.size());
  auto waveform = coreml::MLMultiArray::make({1, n}, coreml::DataType::Float32);
  float* wave = waveform->data<float>();
  for (std::int64_t i = 0; i < n; ++i) wave[i] = samples[static_cast<std::size_t>(i)] * 32768.0f;

  const auto preprocessed =
      models_.preprocessor->prediction(coreml::MLDictionaryFeatureProvider({{"waveform", waveform}}));
  const auto features = preprocessed->multiArray("features");
  if (!features) throw ASRError::processingFailed("FSMN-VAD preprocessor produced no `features`");
  if (features->shape().size() < 2) {
    throw ASRError::processingFailed("FSMN-VAD preprocessor features have rank " +
                                     std::to_string(features->shape().size()));
  }
  const std::int64_t frames = features->shape()[1];
  if (frames == 0) return {};
  // The chunk length keeps a 160-sample frame at or below 3052 frames; anything longer does
  // not fit the scorer and would be silently cut.
  if (frames > kBuckets[std::size(kBuckets) - 1]) {
    throw ASRError::processingFailed("FSMN-VAD preprocessor produced " + std::to_string(frames) +
                                     " frames, more than the scorer takes");
  }
  const std::int64_t values = frames * kFeatureWidth;
  if (features->count() < values) {
    throw ASRError::processingFailed("FSMN-VAD preprocessor features hold " +
                                     std::to_string(features->count()) + " values, expected " +
                                     std::to_string(values));
  }

  const std::int64_t rows = bucket(frames);
  auto feats = coreml::MLMultiArray::make({1, rows, kFeatureWidth}, coreml::DataType::Float32);
  float* destination = feats->data<float>();
  if (features->dataType() == coreml::DataType::Float32 && features->isContiguous()) {
    std::memcpy(destination, features->data<float>(), static_cast<std::size_t>(values) * sizeof(float));
  } else {
    for (std::int64_t i = 0; i < values; ++i) destination[i] = static_cast<float>(features->value(i));
  }

  const auto scored =
      models_.scorer->prediction(coreml::MLDictionaryFeatureProvider({{"feats", feats}}));
  const auto scores = scored->multiArray("scores");
  if (!scores) throw ASRError::processingFailed("FSMN-VAD scorer produced no `scores`");
  if (scores->shape().size() != 3 || scores->shape()[1] < frames || scores->shape()[2] < 1) {
    throw ASRError::processingFailed("FSMN-VAD scorer produced scores of an unexpected shape");
  }
  std::vector<float> silence(static_cast<std::size_t>(frames));
  for (std::int64_t j = 0; j < frames; ++j) {
    silence[static_cast<std::size_t>(j)] = static_cast<float>(scores->value({0, j, 0}));
  }
  return silence;
}

}  // namespace sonveil
