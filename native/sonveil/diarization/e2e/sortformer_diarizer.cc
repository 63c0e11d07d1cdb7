#include "sonveil/diarization/e2e/sortformer_diarizer.h"

#include <algorithm>
#include <map>
#include <set>

#include "sonveil/diarization/e2e/sortformer_error.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

DiarizerTimelineConfig withSpeakers(DiarizerTimelineConfig config, std::int64_t numSpeakers) {
  config.numSpeakers = numSpeakers;
  return config;
}

const SortformerConfig& checked(const SortformerConfig& config) {
  config.validate();
  return config;
}

template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// A token nobody cancels, for the interface forms.
const platform::CancellationToken& neverCancelled() {
  static const platform::CancellationToken token;
  return token;
}

}  // namespace

SortformerDiarizer::SortformerDiarizer(SortformerConfig config, DiarizerTimelineConfig timelineConfig)
    // Checked first: everything below is sized from it.
    : timeline_(std::make_shared<DiarizerTimeline>(withSpeakers(timelineConfig, checked(config).numSpeakers))),
      state_(config),
      config_(config),
      stateUpdater_(config),
      stream_(config) {
  std::lock_guard guard(lock_);
  stream_.reset();
  stream_.reserveFeatureCapacity(static_cast<std::size_t>((config_.chunkMelFrames() + config_.coreFrames()) *
                                                          config_.melFeatures));
}

// ---- models ----

void SortformerDiarizer::validateConfigMatch(const SortformerModels& models) const {
  const auto declared = models.embeddedConfig();
  if (!declared) return;
  const SortformerConfig& c = config_;
  if (declared->chunkLen == c.chunkLen && declared->chunkLeftContext == c.chunkLeftContext &&
      declared->chunkRightContext == c.chunkRightContext && declared->fifoLen == c.fifoLen &&
      declared->spkcacheLen == c.spkcacheLen) {
    return;
  }
  auto sizes = [](std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, std::int64_t e) {
    return "(chunkLen=" + std::to_string(a) + ", leftCtx=" + std::to_string(b) + ", rightCtx=" + std::to_string(c) +
           ", fifoLen=" + std::to_string(d) + ", spkcacheLen=" + std::to_string(e) + ")";
  };
  logger_.error(
      "Sortformer config mismatch — diarizer config does not match the loaded model. This produces incorrect and "
      "much slower diarization. diarizer" +
      sizes(c.chunkLen, c.chunkLeftContext, c.chunkRightContext, c.fifoLen, c.spkcacheLen) + " vs model" +
      sizes(declared->chunkLen, declared->chunkLeftContext, declared->chunkRightContext, declared->fifoLen,
            declared->spkcacheLen) +
      ". Construct SortformerDiarizer with the SortformerConfig matching the model variant.");
}

void SortformerDiarizer::installLocked(SortformerModels models) {
  models_ = std::move(models);
  state_ = SortformerStreamingState(config_);
  resetBuffersLocked(false);
}

void SortformerDiarizer::initialize(const std::filesystem::path& mainModelPath,
                                    std::optional<coreml::MLComputeUnits> computeUnits) {
  logger_.info("Initializing Sortformer diarizer (combined pipeline mode)");
  SortformerModels models = SortformerModels::load(config_, mainModelPath, computeUnits);
  validateConfigMatch(models);
  const double seconds = models.compilationDuration();
  {
    std::lock_guard guard(lock_);
    installLocked(std::move(models));
  }
  logger_.info("Sortformer initialized in " + decimalText(seconds, 1) + "s");
}

void SortformerDiarizer::initialize(SortformerModels models) {
  validateConfigMatch(models);
  std::lock_guard guard(lock_);
  installLocked(std::move(models));
  logger_.info("Sortformer initialized with pre-loaded models");
}

// ---- properties ----

bool SortformerDiarizer::isAvailable() const {
  std::lock_guard guard(lock_);
  return models_.has_value();
}

std::int64_t SortformerDiarizer::numFramesProcessed() const {
  std::lock_guard guard(lock_);
  return numFramesProcessed_;
}

DiarizerTimelinePtr SortformerDiarizer::timeline() const {
  std::lock_guard guard(lock_);
  return timeline_;
}

SortformerStreamingState SortformerDiarizer::state() const {
  std::lock_guard guard(lock_);
  return state_;
}

void SortformerDiarizer::setWindowObserverForTesting(std::function<void(std::int64_t)> observer) {
  std::lock_guard guard(lock_);
  windowObserver_ = std::move(observer);
}

// ---- stream ----

std::vector<float> SortformerDiarizer::normalizeSamples(std::span<const float> samples,
                                                        std::optional<double> sourceSampleRate) const {
  const auto target = static_cast<double>(config_.sampleRate);
  if (!sourceSampleRate || *sourceSampleRate == target) return {samples.begin(), samples.end()};
  return AudioConverter(target).resample(samples, *sourceSampleRate);
}

void SortformerDiarizer::resetBuffersLocked(bool keepingSpeakers) {
  stream_.reset();
  diarizerChunkIndex_ = 0;
  numFramesProcessed_ = 0;
  finalized_ = false;
  timeline_->withLock([&](DiarizerTimeline::Locked& t) { t.reset(keepingSpeakers); });
  stream_.reserveFeatureCapacity(static_cast<std::size_t>((config_.chunkMelFrames() + config_.coreFrames()) *
                                                          config_.melFeatures));
}

bool SortformerDiarizer::addAudioLocked(std::span<const float> samples) {
  if (stream_.melInputExhausted()) {
    if (!stream_.warnedDroppedAudio()) {
      logger_.warning("Audio added after finalizeSession is ignored; call reset() to start a new session");
      stream_.setWarnedDroppedAudio(true);
    }
    return false;
  }
  stream_.appendSamples(samples);
  stream_.preprocessAudioToFeatures();
  return true;
}

void SortformerDiarizer::addAudio(std::span<const float> samples) {
  std::lock_guard guard(lock_);
  addAudioLocked(samples);
}

void SortformerDiarizer::addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) {
  const std::vector<float> audio = normalizeSamples(samples, sourceSampleRate);
  addAudio(std::span<const float>(audio));
}

// ---- the chunk runner ----

StreamingUpdateResult SortformerDiarizer::runWindowLocked(std::span<const float> mel, std::int64_t melLength,
                                                          std::int64_t leftContext, std::int64_t rightContext) {
  SortformerModels::MainModelOutput out = models_->runMainModel(
      mel, melLength, state_.spkcache, state_.spkcacheLength, state_.fifo, state_.fifoLength, config_);
  const auto valid = std::max<std::int64_t>(0, config_.preEncoderDims * out.chunkLength);
  if (static_cast<std::size_t>(valid) < out.chunkEmbeddings.size()) {
    out.chunkEmbeddings.resize(static_cast<std::size_t>(valid));
  }
  return stateUpdater_.streamingUpdate(state_, out.chunkEmbeddings, out.predictions, leftContext, rightContext);
}

std::exception_ptr SortformerDiarizer::runWindowsLocked(Run& run, const platform::CancellationToken& cancel) {
  if (!models_) throw SortformerError::notInitialized();
  try {
    for (;;) {
      cancel.checkCancelled();
      std::optional<SortformerMelWindow> window = stream_.peekChunkFeatures();
      if (!window) break;
      const std::int64_t left = diarizerChunkIndex_ < 1 ? 0 : config_.chunkLeftContext;
      StreamingUpdateResult result = runWindowLocked(window->mel, window->melLength, left, config_.chunkRightContext);
      // Only a window whose call and update succeeded is taken, so that a retry runs it again.
      stream_.advanceChunk();
      append(run.confirmed, result.confirmed);
      run.confirmedFrames += result.confirmedFrameCount();
      run.tentative = std::move(result.tentative);
      run.windows += 1;
      diarizerChunkIndex_ += 1;
      if (windowObserver_) windowObserver_(diarizerChunkIndex_);
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::deliverLocked(Run& run) {
  if (run.confirmed.empty()) return std::nullopt;
  const auto tentativeFrames = static_cast<std::int64_t>(run.tentative.size()) / config_.numSpeakers;
  const DiarizerChunkResult chunk(numFramesProcessed_, std::move(run.confirmed), run.confirmedFrames,
                                  std::move(run.tentative), tentativeFrames);
  numFramesProcessed_ += chunk.finalizedFrameCount;
  return timeline_->withLock([&](DiarizerTimeline::Locked& t) { return t.addChunk(chunk); });
}

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::processLocked(const platform::CancellationToken& cancel) {
  Run run;
  const std::exception_ptr failure = runWindowsLocked(run, cancel);
  // Windows completed before a failure still reach the timeline: the stream has moved past them.
  std::optional<DiarizerTimelineUpdate> update = deliverLocked(run);
  if (failure) std::rethrow_exception(failure);
  return update;
}

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::process() { return process(neverCancelled()); }

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::process(const platform::CancellationToken& cancel) {
  std::lock_guard guard(lock_);
  return processLocked(cancel);
}

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::process(std::span<const float> samples,
                                                                  std::optional<double> sourceSampleRate) {
  return process(samples, sourceSampleRate, neverCancelled());
}

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::process(std::span<const float> samples,
                                                                  std::optional<double> sourceSampleRate,
                                                                  const platform::CancellationToken& cancel) {
  const std::vector<float> audio = normalizeSamples(samples, sourceSampleRate);
  std::lock_guard guard(lock_);
  if (!addAudioLocked(audio)) return std::nullopt;
  return processLocked(cancel);
}

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::finalizeSession() { return finalizeSession(neverCancelled()); }

std::optional<DiarizerTimelineUpdate> SortformerDiarizer::finalizeSession(const platform::CancellationToken& cancel) {
  std::lock_guard guard(lock_);
  if (!models_) throw SortformerError::notInitialized();
  if (finalized_) return std::nullopt;
  stream_.padAndEmitRemainingMel();
  Run run;
  if (const std::exception_ptr failure = runWindowsLocked(run, cancel)) {
    deliverLocked(run);
    std::rethrow_exception(failure);
  }
  std::vector<float> rows = std::move(run.confirmed);
  const std::vector<float> tentative = run.windows > 0 ? std::move(run.tentative) : timeline_->tentativePredictions();
  append(rows, tentative);
  numFramesProcessed_ += run.confirmedFrames + static_cast<std::int64_t>(tentative.size()) / config_.numSpeakers;
  std::optional<DiarizerTimelineUpdate> update;
  if (!rows.empty()) update = timeline_->addPredictions(std::move(rows), {});
  timeline_->withLock([](DiarizerTimeline::Locked& t) { t.finalize(); });
  finalized_ = true;
  return update;
}

// ---- whole buffers ----

DiarizerTimelinePtr SortformerDiarizer::processCompleteLocked(std::span<const float> samples,
                                                              std::optional<bool> keepingEnrolledSpeakers,
                                                              bool finalizeOnCompletion,
                                                              const ProgressCallback& progressCallback,
                                                              const platform::CancellationToken& cancel) {
  if (!models_) throw SortformerError::notInitialized();
  // Untouched since the last restart (construction, reset, enrollment): enrolled speakers stay.
  const bool keep = keepingEnrolledSpeakers.value_or(stream_.realSamplesReceived() == 0 && diarizerChunkIndex_ == 0);
  if (!keep) state_ = SortformerStreamingState(config_);
  resetBuffersLocked(keep);

  SortformerFeatureLoader loader(config_, samples);
  const auto total = static_cast<std::int64_t>(samples.size());
  const std::int64_t sub = config_.subsamplingFactor;
  std::vector<float> confirmed;
  std::vector<float> tentative;
  std::int64_t windows = 0;
  while (std::optional<SortformerFeatureLoader::Chunk> chunk = loader.next()) {
    cancel.checkCancelled();
    const std::int64_t left = (chunk->leftOffset + sub / 2) / sub;
    const std::int64_t right = (chunk->rightOffset + sub - 1) / sub;
    StreamingUpdateResult result = runWindowLocked(chunk->chunkFeatures, chunk->chunkLength, left, right);
    append(confirmed, result.confirmed);
    tentative = std::move(result.tentative);
    diarizerChunkIndex_ += 1;
    windows += 1;
    if (progressCallback) {
      progressCallback(std::min(total, diarizerChunkIndex_ * config_.coreFrames() * config_.melStride), total,
                       windows);
    }
  }
  const auto values = static_cast<std::int64_t>(confirmed.size() + tentative.size());
  numFramesProcessed_ = values / config_.numSpeakers;
  if (config_.debugMode) {
    std::printf("[DEBUG] Phase 2 complete: diarizerChunks=%lld, totalProbs=%lld, totalFrames=%lld\n",
                static_cast<long long>(diarizerChunkIndex_), static_cast<long long>(values),
                static_cast<long long>(numFramesProcessed_));
    std::fflush(stdout);
  }
  timeline_->rebuild(std::move(confirmed), std::move(tentative), keep, finalizeOnCompletion);
  return timeline_;
}

DiarizerTimelinePtr SortformerDiarizer::processComplete(std::span<const float> samples,
                                                        std::optional<double> sourceSampleRate,
                                                        std::optional<bool> keepingEnrolledSpeakers,
                                                        bool finalizeOnCompletion, ProgressCallback progressCallback) {
  return processComplete(samples, sourceSampleRate, keepingEnrolledSpeakers, finalizeOnCompletion,
                         std::move(progressCallback), neverCancelled());
}

DiarizerTimelinePtr SortformerDiarizer::processComplete(std::span<const float> samples,
                                                        std::optional<double> sourceSampleRate,
                                                        std::optional<bool> keepingEnrolledSpeakers,
                                                        bool finalizeOnCompletion, ProgressCallback progressCallback,
                                                        const platform::CancellationToken& cancel) {
  const std::vector<float> audio = normalizeSamples(samples, sourceSampleRate);
  std::lock_guard guard(lock_);
  return processCompleteLocked(audio, keepingEnrolledSpeakers, finalizeOnCompletion, progressCallback, cancel);
}

DiarizerTimelinePtr SortformerDiarizer::processComplete(const std::filesystem::path& audioFile,
                                                        std::optional<bool> keepingEnrolledSpeakers,
                                                        bool finalizeOnCompletion, ProgressCallback progressCallback) {
  return processComplete(audioFile, keepingEnrolledSpeakers, finalizeOnCompletion, std::move(progressCallback),
                         neverCancelled());
}

DiarizerTimelinePtr SortformerDiarizer::processComplete(const std::filesystem::path& audioFile,
                                                        std::optional<bool> keepingEnrolledSpeakers,
                                                        bool finalizeOnCompletion, ProgressCallback progressCallback,
                                                        const platform::CancellationToken& cancel) {
  const std::vector<float> audio =
      AudioConverter(static_cast<double>(config_.sampleRate)).resampleAudioFile(audioFile);
  std::lock_guard guard(lock_);
  return processCompleteLocked(audio, keepingEnrolledSpeakers, finalizeOnCompletion, progressCallback, cancel);
}

// ---- enrollment ----

DiarizerSpeakerPtr SortformerDiarizer::enrollSpeaker(std::span<const float> samples,
                                                     std::optional<double> sourceSampleRate,
                                                     std::optional<std::string> name,
                                                     bool overwritingAssignedSpeakerName) {
  return enrollSpeaker(samples, sourceSampleRate, std::move(name), overwritingAssignedSpeakerName, neverCancelled());
}

DiarizerSpeakerPtr SortformerDiarizer::enrollSpeaker(std::span<const float> samples,
                                                     std::optional<double> sourceSampleRate,
                                                     std::optional<std::string> name,
                                                     bool overwritingAssignedSpeakerName,
                                                     const platform::CancellationToken& cancel) {
  const std::string namePart = name ? "named '" + *name + "'" : "(no name)";
  if (samples.empty()) {
    logger_.warning("Failed to enroll speaker " + namePart + " because no speech detected");
    return nullptr;
  }
  const std::vector<float> audio = normalizeSamples(samples, sourceSampleRate);
  std::lock_guard guard(lock_);
  if (!models_) throw SortformerError::notInitialized();
  // Whatever happens, the diarizer is left ready for a new stream; the speaker cache keeps
  // the enrollment audio's frames.
  struct Restart {
    SortformerDiarizer& d;
    ~Restart() {
      d.stream_.reset();
      d.diarizerChunkIndex_ = 0;
      d.numFramesProcessed_ = 0;
      d.finalized_ = false;
    }
  } restart{*this};
  return enrollLocked(audio, namePart, name, overwritingAssignedSpeakerName, cancel);
}

DiarizerSpeakerPtr SortformerDiarizer::enrollLocked(std::span<const float> samples, const std::string& namePart,
                                                    const std::optional<std::string>& name, bool overwrite,
                                                    const platform::CancellationToken& cancel) {
  if (timeline_->hasSegments()) {
    logger_.warning("Trying to enroll a speaker while timeline has segments; timeline will be reset");
  }
  timeline_->withLock([](DiarizerTimeline::Locked& t) { t.reset(true); });
  std::set<std::int64_t> kept;
  for (const auto& [index, speaker] : timeline_->speakers()) kept.insert(index);
  auto resetKeeping = [&] {
    timeline_->resetKeepingSpeakersWhere(
        [&](const DiarizerSpeaker& speaker) { return kept.count(speaker.index()) > 0; });
  };

  stream_.reset();
  diarizerChunkIndex_ = 0;
  stream_.appendSamples(samples);
  stream_.padAndEmitRemainingMel();

  // Frames per speaker slot over the enrollment's segments.
  std::map<std::int64_t, std::int64_t> frames;
  std::optional<DiarizerTimelineUpdate> last;
  for (;;) {
    Run run;
    if (const std::exception_ptr failure = runWindowsLocked(run, cancel)) std::rethrow_exception(failure);
    std::optional<DiarizerTimelineUpdate> update = deliverLocked(run);
    if (!update) break;
    for (const DiarizerSegment& s : update->finalizedSegments) frames[s.speakerIndex] += s.endFrame - s.startFrame;
    last = std::move(update);
  }
  if (!last) {
    const double seconds = static_cast<double>(config_.frameDurationSeconds()) *
                           static_cast<double>(config_.chunkLen + config_.chunkRightContext);
    logger_.warning("Failed to enroll speaker " + namePart +
                    ": not enough audio was provided. Please provide at least " + decimalText(seconds, 1) +
                    " seconds of speech.");
    return nullptr;
  }
  for (const DiarizerSegment& s : last->tentativeSegments) frames[s.speakerIndex] += s.endFrame - s.startFrame;

  // The slot with the most frames; on a tie the lowest index.
  std::optional<std::int64_t> best;
  for (const auto& [index, count] : frames) {
    if (!best || count > frames[*best]) best = index;
  }
  DiarizerSpeakerPtr result;
  if (!best || frames[*best] < 1) {
    logger_.warning("Failed to enroll speaker " + namePart + " because no speech detected");
  } else {
    const DiarizerTimeline::SpeakerMap speakers = timeline_->speakers();
    const auto holder = speakers.find(*best);
    const std::optional<std::string> oldName = holder != speakers.end() ? holder->second->name() : std::nullopt;
    if (oldName) {
      if (!overwrite) {
        logger_.warning("Failed to enroll speaker " + namePart + ": diarizer matched existing speaker '" + *oldName +
                        "' at index " + std::to_string(*best) + " and overwritingAssignedSpeakerName=false");
        resetKeeping();
        return nullptr;
      }
      logger_.warning("Newly-enrolled speaker " + namePart + " will overwrite the old one named " + *oldName +
                      " at index " + std::to_string(*best));
    }
    result = timeline_->upsertSpeaker(name, *best);
    if (result) kept.insert(*best);
  }
  resetKeeping();
  logger_.info("Enrolled speaker " + namePart + " with " + std::to_string(samples.size()) + " samples (" +
               decimalText(static_cast<double>(samples.size()) / static_cast<double>(config_.sampleRate), 2) +
               "s), spkcache=" + std::to_string(state_.spkcacheLength) + ", fifo=" + std::to_string(state_.fifoLength));
  return result;
}

// ---- lifecycle ----

void SortformerDiarizer::reset() {
  std::lock_guard guard(lock_);
  state_ = SortformerStreamingState(config_);
  resetBuffersLocked(false);
  logger_.debug("Sortformer state reset");
}

void SortformerDiarizer::cleanup() {
  std::lock_guard guard(lock_);
  models_.reset();
  state_.cleanup();
  resetBuffersLocked(false);
  logger_.info("Sortformer resources cleaned up");
}

}  // namespace sonveil
