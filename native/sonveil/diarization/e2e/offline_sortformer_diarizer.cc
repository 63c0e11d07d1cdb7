#include "sonveil/diarization/e2e/offline_sortformer_diarizer.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/diarization/e2e/sortformer_features.h"
#include "sonveil/diarization/e2e/sortformer_speaker_stitcher.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

OfflineSortformerDiarizer::OfflineSortformerDiarizer(OfflineSortformerConfig config,
                                                     std::optional<DiarizerTimelineConfig> timelineConfig)
    : config_(config),
      timelineConfig_(timelineConfig.value_or(
          DiarizerTimelineConfig::defaults(config.numSpeakers, config.frameDurationSeconds()))),
      melSpectrogram_(makeSortformerMelSpectrogram()) {}

bool OfflineSortformerDiarizer::isAvailable() const {
  std::lock_guard guard(lock_);
  return models_.has_value();
}

void OfflineSortformerDiarizer::initialize(const std::filesystem::path& modelPath,
                                           coreml::MLComputeUnits computeUnits) {
  initialize(OfflineSortformerModels::load(config_, modelPath, computeUnits));
}

void OfflineSortformerDiarizer::initializeFromHuggingFace(coreml::MLComputeUnits computeUnits,
                                                          ProgressHandler progressHandler,
                                                          const platform::CancellationToken& cancel) {
  initialize(OfflineSortformerModels::loadFromHuggingFace(config_, std::nullopt, computeUnits,
                                                          std::move(progressHandler), cancel));
}

void OfflineSortformerDiarizer::initialize(OfflineSortformerModels models) {
  std::lock_guard guard(lock_);
  models_ = std::move(models);
}

DiarizerTimelinePtr OfflineSortformerDiarizer::processComplete(const std::filesystem::path& audioFile) {
  const std::vector<float> samples = AudioConverter(static_cast<double>(config_.sampleRate)).resampleAudioFile(audioFile);
  return processComplete(samples, std::nullopt);
}

DiarizerTimelinePtr OfflineSortformerDiarizer::processComplete(std::span<const float> input,
                                                               std::optional<double> sourceSampleRate) {
  std::lock_guard guard(lock_);
  if (!models_) throw SortformerError::notInitialized();
  std::vector<float> resampled;
  std::span<const float> samples = input;
  if (sourceSampleRate && *sourceSampleRate != static_cast<double>(config_.sampleRate)) {
    resampled = AudioConverter(static_cast<double>(config_.sampleRate)).resample(input, *sourceSampleRate);
    samples = resampled;
  }
  if (samples.empty()) return std::make_shared<DiarizerTimeline>(timelineConfig_);

  const AudioMelSpectrogram::FlatResult mel =
      melSpectrogram_.computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  const std::int64_t w = mel.melLength;
  if (w < 1) return std::make_shared<DiarizerTimeline>(timelineConfig_);

  const std::int64_t c = config_.windowOutputFrames;
  const std::int64_t d = config_.subsamplingFactor;
  const std::int64_t s = config_.numSpeakers;
  const std::int64_t f = config_.melFeatures;
  const std::int64_t e = std::min(c - 1, config_.overlapOutputFrames);
  const std::int64_t overlap = std::max<std::int64_t>(0, e);
  const std::int64_t hop = d * (c - overlap);
  const std::int64_t total = (w + d - 1) / d;
  std::vector<float> merged(static_cast<std::size_t>(total * s), 0.0f);
  std::vector<bool> written(static_cast<std::size_t>(total), false);

  std::int64_t start = 0;
  std::int64_t windows = 0;
  while (start < w) {
    const std::int64_t j = std::min(w - start, c * d);
    const std::vector<float> preds =
        models_->runOffline(std::span<const float>(mel.mel).subspan(static_cast<std::size_t>(start * f),
                                                                    static_cast<std::size_t>(j * f)),
                            j);
    const std::int64_t valid = std::min((j + d - 1) / d, c);
    if (static_cast<std::int64_t>(preds.size()) < valid * s) {
      throw SortformerError::inferenceFailed("speaker_preds holds " + std::to_string(preds.size()) + " values, " +
                                             std::to_string(valid * s) + " needed for " + std::to_string(valid) +
                                             " frames");
    }
    const std::int64_t q = start / d;

    std::vector<std::int64_t> mapping(static_cast<std::size_t>(s));
    std::iota(mapping.begin(), mapping.end(), 0);
    if (windows > 0 && e >= 1) {
      const std::int64_t n = std::min({total - q, valid, overlap});
      if (n >= 1) {
        mapping = SortformerSpeakerStitcher::alignment(
            std::span<const float>(merged).subspan(static_cast<std::size_t>(q * s), static_cast<std::size_t>(n * s)),
            std::span<const float>(preds).first(static_cast<std::size_t>(n * s)), n, s);
      }
    }

    for (std::int64_t frame = 0; frame < valid; ++frame) {
      const std::int64_t g = q + frame;
      if (g >= total) break;
      float* row = merged.data() + g * s;
      const float* windowRow = preds.data() + frame * s;
      const bool seen = written[static_cast<std::size_t>(g)];
      for (std::int64_t k = 0; k < s; ++k) {
        float& target = row[mapping[static_cast<std::size_t>(k)]];
        // A frame seen again holds the plain mean of what it held and the new value.
        target = seen ? (target + windowRow[k]) * 0.5f : windowRow[k];
      }
      written[static_cast<std::size_t>(g)] = true;
    }

    windows += 1;
    if (j < c * d) break;
    start += hop;
  }
  logger_.info("Offline diarization: " + std::to_string(windows) + " window(s), " + std::to_string(total) + " frames");

  auto timeline = std::make_shared<DiarizerTimeline>(timelineConfig_);
  timeline->rebuild(std::move(merged), {}, false, true);
  return timeline;
}

}  // namespace sonveil
