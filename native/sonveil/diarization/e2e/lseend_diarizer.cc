#include "sonveil/diarization/e2e/lseend_diarizer.h"

#include <map>
#include <set>

namespace sonveil {
namespace {

DiarizerTimelineConfig withModel(DiarizerTimelineConfig config, const LSEENDMetadata& m) {
  config.numSpeakers = m.maxSpeakers;
  config.frameDurationSeconds = m.frameDurationSeconds;
  return config;
}

}  // namespace

LSEENDDiarizer::LSEENDDiarizer(std::optional<DiarizerTimelineConfig> timelineConfig)
    : timelineConfig_(timelineConfig.value_or(DiarizerTimelineConfig::defaults(1, 0.1f))) {
  timeline_ = std::make_shared<DiarizerTimeline>(timelineConfig_);
}

LSEENDDiarizer::LSEENDDiarizer(std::shared_ptr<LSEENDModel> model, std::optional<DiarizerTimelineConfig> timelineConfig)
    : LSEENDDiarizer(timelineConfig) {
  auto provider = std::make_unique<LSEENDFeatureProvider>(model->metadata());
  install(std::move(model), std::move(provider));
}

std::unique_ptr<LSEENDDiarizer> LSEENDDiarizer::fromHub(ModelNames::LSEEND::Variant variant,
                                                        ModelNames::LSEEND::StepSize stepSize,
                                                        std::optional<DiarizerTimelineConfig> timelineConfig,
                                                        const platform::CancellationToken& cancel) {
  auto model = LSEENDModel::loadFromHuggingFace(variant, stepSize, std::nullopt, coreml::MLComputeUnits::cpuOnly,
                                                nullptr, cancel);
  return std::make_unique<LSEENDDiarizer>(std::move(model), timelineConfig);
}

void LSEENDDiarizer::install(std::shared_ptr<LSEENDModel> model, std::unique_ptr<LSEENDFeatureProvider> provider) {
  const LSEENDMetadata& m = model->metadata();
  session_ = std::move(provider);
  model_ = std::move(model);
  timelineConfig_ = withModel(timelineConfig_, m);
  timeline_ = std::make_shared<DiarizerTimeline>(timelineConfig_);
  targetSampleRate_ = m.sampleRate;
  modelFrameHz_ = 1.0 / static_cast<double>(m.frameDurationSeconds);
  numSpeakers_ = m.maxSpeakers;
  isAvailable_ = true;
}

void LSEENDDiarizer::initialize(std::shared_ptr<LSEENDModel> model) {
  auto provider = std::make_unique<LSEENDFeatureProvider>(model->metadata());
  install(std::move(model), std::move(provider));
  session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
}

void LSEENDDiarizer::initialize(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                                const std::optional<std::filesystem::path>& cacheDirectory,
                                coreml::MLComputeUnits computeUnits, ProgressHandler progressHandler,
                                const platform::CancellationToken& cancel) {
  initialize(LSEENDModel::loadFromHuggingFace(variant, stepSize, cacheDirectory, computeUnits,
                                              std::move(progressHandler), cancel));
}

std::int64_t LSEENDDiarizer::samplesPerChunk() const {
  const LSEENDMetadata& m = model_->metadata();
  return m.hopLength * m.subsampling * m.chunkSize;
}

void LSEENDDiarizer::addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) {
  if (samples.empty()) return;
  if (!session_) throw LSEENDError::notInitialized();
  session_->enqueueAudio(samples, sourceSampleRate, true);
}

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::process() { return flush(true, nullptr); }

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::process(std::span<const float> samples,
                                                              std::optional<double> sourceSampleRate) {
  addAudio(samples, sourceSampleRate);
  return process();
}

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::flush(bool recordFrames,
                                                            const ProgressCallback& progressCallback) {
  if (!session_ || !model_) throw LSEENDError::notInitialized();
  const LSEENDMetadata& m = model_->metadata();
  const std::int64_t perChunk = samplesPerChunk();
  const std::int64_t ready = session_->readyChunks();
  const std::int64_t expected = ready * perChunk;
  std::vector<float> output;
  output.reserve(static_cast<std::size_t>(ready * m.maxSpeakers * m.chunkSize));
  std::int64_t n = 0;
  for (LSEENDInput* chunk = session_->emitNextChunk(); chunk != nullptr; chunk = session_->emitNextChunk()) {
    if (recordFrames) {
      chunk->setWarmupFrames(std::max<std::int64_t>(0, std::min(m.chunkSize, m.convDelay - framesFedToModel_)));
      framesFedToModel_ += m.chunkSize;
    }
    const std::vector<float> rows = model_->predict(*chunk);
    output.insert(output.end(), rows.begin(), rows.end());
    n += 1;
    if (progressCallback) progressCallback(n * perChunk, expected, n);
  }
  if (output.empty()) return std::nullopt;
  return timeline_->addPredictions(std::move(output), {});
}

void LSEENDDiarizer::flush(bool recordFrames, bool finalizeOnCompletion, const ProgressCallback& progressCallback) {
  if (!session_) throw LSEENDError::notInitialized();
  if (finalizeOnCompletion) session_->drainRightContextWithSilence(true);
  flush(recordFrames, progressCallback);
  if (finalizeOnCompletion) {
    timeline_->finalize();
    finalized_ = true;
  }
}

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::finalizeSession() {
  if (finalized_) return std::nullopt;
  if (!session_) throw LSEENDError::notInitialized();
  session_->drainRightContextWithSilence(true);
  auto update = flush(true, nullptr);
  timeline_->finalize();
  finalized_ = true;
  return update;
}

void LSEENDDiarizer::prepareCompleteRun(std::optional<bool> keepingEnrolledSpeakers) {
  if (!session_ || !model_) throw LSEENDError::notInitialized();
  // By default only a timeline that holds nothing but enrolled speakers keeps them.
  const bool keep = keepingEnrolledSpeakers.value_or(!timeline_->hasSegments());
  session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
  timeline_->reset(keep);
}

DiarizerTimelinePtr LSEENDDiarizer::processComplete(std::span<const float> samples,
                                                    std::optional<double> sourceSampleRate,
                                                    std::optional<bool> keepingEnrolledSpeakers,
                                                    bool finalizeOnCompletion, ProgressCallback progressCallback) {
  prepareCompleteRun(keepingEnrolledSpeakers);
  addAudio(samples, sourceSampleRate);
  flush(true, finalizeOnCompletion, progressCallback);
  return timeline_;
}

DiarizerTimelinePtr LSEENDDiarizer::processComplete(const std::filesystem::path& audioFile,
                                                    std::optional<bool> keepingEnrolledSpeakers,
                                                    bool finalizeOnCompletion, ProgressCallback progressCallback) {
  prepareCompleteRun(keepingEnrolledSpeakers);
  session_->enqueueAudioFile(audioFile);
  flush(true, finalizeOnCompletion, progressCallback);
  return timeline_;
}

void LSEENDDiarizer::reset() {
  if (session_) session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
  timeline_->reset(false);
}

void LSEENDDiarizer::cleanup() {
  if (session_) session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
  model_.reset();
  session_.reset();
  modelFrameHz_.reset();
  numSpeakers_.reset();
  targetSampleRate_.reset();
  isAvailable_ = false;
}

DiarizerSpeakerPtr LSEENDDiarizer::enrollSpeaker(std::span<const float> samples,
                                                 std::optional<double> sourceSampleRate,
                                                 std::optional<std::string> name, bool overwrite) {
  if (!session_) throw LSEENDError::notInitialized();
  std::optional<LSEENDFeatureProvider::Snapshot> providerSnapshot = session_->takeSnapshot();
  const DiarizerTimeline::Snapshot timelineSnapshot = timeline_->takeSnapshot();
  const std::int64_t savedFrames = framesFedToModel_;
  auto rollback = [&] {
    session_->rollback(std::move(*providerSnapshot), false);
    timeline_->rollback(timelineSnapshot, false);
    framesFedToModel_ = savedFrames;
  };

  if (timeline_->hasSegments()) {
    logger_.warning("Enrolling speaker mid session. The timeline will be reset if successful.");
  }
  std::optional<DiarizerTimelineUpdate> update;
  std::set<std::int64_t> taken;
  try {
    // What the stream still holds goes into the timeline first.
    session_->drainRightContextWithSilence(true);
    flush(true, nullptr);
    for (const auto& [index, speaker] : timeline_->speakers()) {
      if (!name || speaker->name()) taken.insert(index);
    }
    session_->enqueueAudio(samples, sourceSampleRate, false);
    session_->drainRightContextWithSilence(true);
    update = flush(false, nullptr);
  } catch (...) {
    // A failed enrollment must not leave a stream that swallowed part of its audio.
    rollback();
    throw;
  }
  if (!update || update->finalizedSegments.empty()) {
    rollback();
    return nullptr;
  }

  std::map<std::int64_t, float> scores;
  auto score = [&](const std::vector<DiarizerSegment>& segments) {
    for (const DiarizerSegment& s : segments) {
      scores[s.speakerIndex] += s.activity * static_cast<float>(s.endFrame - s.startFrame);
    }
  };
  score(update->finalizedSegments);
  score(update->tentativeSegments);
  std::optional<std::int64_t> best;
  auto ranksAbove = [&](std::int64_t a, std::int64_t b) {
    const bool freeA = !taken.count(a);
    const bool freeB = !taken.count(b);
    if (freeA != freeB) return freeA;
    return scores[a] > scores[b];
  };
  for (const auto& [index, value] : scores) {
    if (!best || ranksAbove(index, *best)) best = index;
  }
  if (!best || (name && !overwrite && taken.count(*best))) {
    rollback();
    return nullptr;
  }
  DiarizerSpeakerPtr speaker = timeline_->upsertSpeaker(name, *best);
  if (!speaker) {
    rollback();
    return nullptr;
  }
  timeline_->reset(true);
  framesFedToModel_ = 0;
  return speaker;
}

}  // namespace sonveil
