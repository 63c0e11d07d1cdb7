#include "sonveil/diarization/online/diarizer_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/base/number_format.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

DiarizerManager::DiarizerManager(DiarizerConfig config)
    : speakerManager(config.clusteringThreshold * 1.2f, config.clusteringThreshold * 0.8f, config.minSpeechDuration,
                     config.minEmbeddingUpdateDuration),
      config_(config) {}

std::shared_ptr<coreml::MLModel> DiarizerManager::segmentationModel() const {
  return models_ ? models_->segmentationModel : nullptr;
}

void DiarizerManager::initialize(DiarizerModels models) {
  logger_.info("Initializing diarization system");
  embeddingExtractor.emplace(models.embeddingModel);
  logger_.info("EmbeddingExtractor initialized with embedding model");
  models_ = std::move(models);
}

void DiarizerManager::cleanup() {
  models_.reset();
  logger_.info("Diarization resources cleaned up");
}

bool DiarizerManager::validateEmbedding(std::span<const float> embedding) const {
  return audioValidation_.validateEmbedding(embedding);
}

AudioValidationResult DiarizerManager::validateAudio(std::span<const float> samples) const {
  return audioValidation_.validateAudio(samples);
}

void DiarizerManager::initializeKnownSpeakers(const std::vector<Speaker>& speakers) {
  speakerManager.initializeKnownSpeakers(speakers, SpeakerInitializationMode::skip, true);
}

std::vector<float> DiarizerManager::extractSpeakerEmbedding(std::span<const float> samples) const {
  if (!embeddingExtractor || !models_) throw DiarizerError::notInitialized();
  const coreml::MLFeatureDescription* segments = models_->segmentationModel->modelDescription().output("segments");
  if (segments == nullptr || segments->kind != "MultiArray" || segments->shape.size() < 2 || segments->shape[1] < 0) {
    throw DiarizerError::processingFailed("Cannot determine segmentation frame count from model output shape");
  }
  const std::vector<std::vector<float>> mask = {std::vector<float>(static_cast<std::size_t>(segments->shape[1]), 1.0f)};
  std::vector<std::vector<float>> embeddings = embeddingExtractor->getEmbeddings(samples, mask, 10.0f);
  if (embeddings.empty()) throw DiarizerError::embeddingExtractionFailed();
  return std::move(embeddings.front());
}

DiarizationResult DiarizerManager::performCompleteDiarization(std::span<const float> samples, int rate, double atTime,
                                                              const std::function<void(double)>& progressHandler) {
  if (!models_) throw DiarizerError::notInitialized();
  validate();
  const double seconds = std::round(static_cast<double>(config_.chunkDuration));
  const double overlapSeconds = std::round(static_cast<double>(config_.chunkOverlap));
  if (rate <= 0) throw DiarizerError::processingFailed("Sample rate " + std::to_string(rate) + " is not positive");

  std::vector<float> resampled;
  if (rate != sampleRate) {
    resampled = AudioConverter().resampleWithAVAudio(samples, rate, sampleRate);
    samples = resampled;
  }
  const auto chunkSize = static_cast<int64_t>(sampleRate * seconds);
  const auto step = chunkSize - static_cast<int64_t>(sampleRate * overlapSeconds);

  std::vector<float> buffer(static_cast<std::size_t>(std::max<int64_t>(chunkSize, 1)), 0.0f);
  std::vector<TimedSpeakerSegment> segments;
  ChunkTimings sums;
  const auto total = static_cast<int64_t>(samples.size());
  // An overlap longer than the chunk leaves a negative step: no chunk at all, an empty result.
  for (int64_t offset = 0; step > 0 && offset < total; offset += step) {
    const int64_t length = std::min(chunkSize, total - offset);
    const double chunkOffset = static_cast<double>(offset) / sampleRate + atTime;
    ChunkResult chunk = processChunk(samples.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)),
                                     buffer, chunkSize, chunkOffset);
    segments.insert(segments.end(), std::make_move_iterator(chunk.segments.begin()),
                    std::make_move_iterator(chunk.segments.end()));
    sums.segmentation += chunk.timings.segmentation;
    sums.embedding += chunk.timings.embedding;
    sums.assignment += chunk.timings.assignment;
    if (progressHandler) {
      progressHandler(static_cast<double>(std::min(offset + step, total)) / static_cast<double>(total));
    }
  }
  if (progressHandler) progressHandler(1.0);
  const auto postStart = Clock::now();
  const double postProcessing = secondsBetween(postStart, Clock::now());

  std::optional<std::map<std::string, std::vector<float>>> database;
  std::optional<PipelineTimings> timings;
  if (config_.debugMode) {
    database.emplace();
    for (const auto& [id, speaker] : speakerManager.getAllSpeakers()) (*database)[id] = speaker.currentEmbedding;
    timings = PipelineTimings(models_->compilationDuration, 0, sums.segmentation, sums.embedding, sums.assignment,
                              postProcessing);
  }
  return DiarizationResult{std::move(segments), std::move(database), std::nullopt, timings};
}

DiarizerManager::ChunkResult DiarizerManager::processChunk(std::span<const float> chunk, std::vector<float>& buffer,
                                                           int64_t chunkSize, double chunkOffset) {
  const auto start = Clock::now();
  buffer.assign(static_cast<std::size_t>(chunkSize), 0.0f);
  std::copy_n(chunk.begin(), std::min<int64_t>(static_cast<int64_t>(chunk.size()), chunkSize), buffer.begin());
  const std::span<const float> audio(buffer.data(), static_cast<std::size_t>(chunkSize));

  const SegmentationProcessor::Result segmentation =
      segmentationProcessor_.getSegments(audio, *models_->segmentationModel, segmentationSamples);
  const auto segmented = Clock::now();
  if (!embeddingExtractor) throw DiarizerError::notInitialized();

  const std::vector<std::vector<float>>& frames = segmentation.segments.front();
  const std::size_t numSpeakers = frames.front().size();
  // Frames where two speakers overlap leave every mask.
  std::vector<std::vector<float>> masks(numSpeakers, std::vector<float>(frames.size(), 0.0f));
  for (std::size_t f = 0; f < frames.size(); ++f) {
    float sum = 0;
    for (float v : frames[f]) sum += v;
    if (sum >= 2.0f) continue;
    for (std::size_t s = 0; s < numSpeakers; ++s) masks[s][f] = frames[f][s];
  }
  const std::vector<std::vector<float>> embeddings =
      embeddingExtractor->getEmbeddings(audio, masks, config_.minActiveFramesCount);
  const auto embedded = Clock::now();

  std::vector<float> activities(numSpeakers, 0.0f);
  for (const auto& frame : frames) {
    for (std::size_t s = 0; s < numSpeakers; ++s) activities[s] += frame[s];
  }
  std::vector<std::string> speakerIds(numSpeakers);
  for (std::size_t s = 0; s < numSpeakers; ++s) {
    if (!(activities[s] > config_.minActiveFramesCount) || !audioValidation_.validateEmbedding(embeddings[s])) continue;
    const auto speaker = speakerManager.assignSpeaker(embeddings[s], activities[s] * static_cast<float>(frameStep),
                                                      activities[s] / static_cast<float>(frames.size()));
    if (speaker) speakerIds[s] = speaker->id();
  }
  const auto assigned = Clock::now();

  return {timedSegments(frames, chunkOffset, embeddings, speakerIds, activities),
          {secondsBetween(start, segmented), secondsBetween(segmented, embedded), secondsBetween(embedded, assigned)}};
}

std::vector<TimedSpeakerSegment> DiarizerManager::timedSegments(const std::vector<std::vector<float>>& frames,
                                                                double windowStart,
                                                                const std::vector<std::vector<float>>& embeddings,
                                                                const std::vector<std::string>& speakerIds,
                                                                const std::vector<float>& activities) const {
  std::vector<TimedSpeakerSegment> segments;
  const std::size_t numFrames = frames.size();
  const std::size_t numSpeakers = activities.size();
  auto offer = [&](std::size_t s, std::size_t a, std::size_t b) {
    if (s >= speakerIds.size() || speakerIds[s].empty() || s >= embeddings.size()) return;
    const double start = windowStart + static_cast<double>(a) * frameStep;
    const double end = windowStart + static_cast<double>(b) * frameStep;
    if (static_cast<float>(end - start) < config_.minSpeechDuration) return;
    float squares = 0;
    for (float v : embeddings[s]) squares += v * v;
    const float quality =
        activities[s] / static_cast<float>(b - a) * std::min(std::sqrt(squares) / 10.0f, 1.0f);
    segments.emplace_back(speakerIds[s], embeddings[s], static_cast<float>(start), static_cast<float>(end), quality);
  };
  for (std::size_t s = 0; s < numSpeakers; ++s) {
    if (activities[s] < config_.minActiveFramesCount) continue;
    bool open = false;
    std::size_t runStart = 0;
    for (std::size_t f = 0; f < numFrames; ++f) {
      const float u = frames[f][s];
      bool otherLoud = false;
      for (std::size_t o = 0; o < frames[f].size(); ++o) otherLoud |= o != s && frames[f][o] > 0.3f;
      const bool active = otherLoud ? u > 0.15f : u > 0.3f;
      if (!open && active) {
        open = true;
        runStart = f;
      } else if (open && !active) {
        offer(s, runStart, f);
        open = false;
      }
    }
    if (open) offer(s, runStart, numFrames);
  }
  std::stable_sort(segments.begin(), segments.end(), [](const TimedSpeakerSegment& a, const TimedSpeakerSegment& b) {
    return a.startTimeSeconds < b.startTimeSeconds;
  });
  return segments;
}

}  // namespace sonveil
