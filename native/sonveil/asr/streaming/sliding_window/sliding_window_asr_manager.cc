#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"

#include <algorithm>

#include "platform/base/number_format.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrManager::create(SlidingWindowAsrConfig config) {
  return std::shared_ptr<SlidingWindowAsrManager>(new SlidingWindowAsrManager(std::move(config)));
}

SlidingWindowAsrManager::SlidingWindowAsrManager(SlidingWindowAsrConfig config) : config_(std::move(config)) {
  logger_.info("Initialized SlidingWindowAsrManager with config: chunk=" + platform::formatShortest(config_.chunkSeconds) +
               "s left=" + platform::formatShortest(config_.leftContextSeconds) +
               "s right=" + platform::formatShortest(config_.rightContextSeconds) + "s");
}

SlidingWindowAsrManager::~SlidingWindowAsrManager() {
  input_.close();
  if (recognizerTask_) {
    recognizerTask_->cancel.cancel();
    recognizerTask_->done.wait();
  }
}

// MARK: - Set-up

void SlidingWindowAsrManager::configureVocabularyBoosting(const CustomVocabularyContext& vocabulary,
                                                          const CtcModels& ctcModels,
                                                          std::optional<VocabularyRescorer::Config> config) {
  auto session = std::make_shared<const VocabularyBoostingSession>(vocabulary, ctcModels, std::move(config));
  lock_.locked([&](EngineLock::Hold&) { vocabularyBoosting_ = std::move(session); });
  const size_t terms = vocabulary.terms.size();
  logger_.info("Vocabulary boosting configured with " + std::to_string(terms) +
               " terms (isLargeVocab: " + (terms > 10 ? "true" : "false") + ")");
}

void SlidingWindowAsrManager::loadModels(const std::optional<std::filesystem::path>& to,
                                         ProgressHandler progressHandler, const platform::CancellationToken& cancel) {
  logger_.info("Loading ASR models...");
  const std::filesystem::path directory = AsrModels::download(to, false, AsrModelVersion::v3,
                                                              ParakeetEncoderPrecision::int8, progressHandler, cancel);
  const AsrModels models = AsrModels::load(directory, std::nullopt, AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
                                           std::nullopt, progressHandler, cancel);
  loadModels(models);
}

void SlidingWindowAsrManager::loadModels(const AsrModels& models) {
  logger_.info("Loading SlidingWindowAsrManager with provided models");
  // The new recognizer is the engine's at once, so a failed install leaves it there, empty.
  auto recognizer = AsrManager::create(config_.asrConfig());
  lock_.locked([&](EngineLock::Hold&) { asrManager_ = recognizer; });
  recognizer->loadModels(models);
  logger_.info("SlidingWindowAsrManager loaded successfully");
}

TdtDecoderState SlidingWindowAsrManager::freshDecoderState() const {
  return TdtDecoderState::make(asrManager_->decoderLayerCount());
}

// MARK: - Streaming

void SlidingWindowAsrManager::startStreaming(AudioSource source) {
  config_.validate();
  lock_.locked([&](EngineLock::Hold& hold) {
    if (!asrManager_) throw ASRError::notInitialized();
    logger_.info("Starting sliding-window ASR engine for source: " + audioSourceText(source) + "...");
    audioSource_ = source;
    decoderState_ = freshDecoderState();
    accumulatedTokens_.clear();
    accumulatedTokenTimestamps_.clear();
    lastWindowRenderedLastWord_.reset();
    failedWindowCount_ = 0;
    lastWindowError_.reset();
    // A window in flight was decoded against the state just dropped.
    hold.markChanged();
    // One thread reads the queue: a second would decode the same window twice.
    const bool running = recognizerTask_ && recognizerTask_->done.wait_for(std::chrono::seconds(0)) !=
                                                 std::future_status::ready;
    if (!running) {
      platform::CancellationToken cancel;
      recognizerTask_ = RecognizerTask{
          std::async(std::launch::async, [this, cancel] { runRecognizerTask(cancel); }).share(), cancel};
    }
    logger_.info("Sliding-window ASR engine started successfully");
  });
}

void SlidingWindowAsrManager::streamAudio(const AudioPCMBuffer& buffer) { input_.send(buffer); }

SlidingWindowAsrManager::UpdateStream SlidingWindowAsrManager::transcriptionUpdates() {
  auto stream = std::make_shared<platform::Channel<SlidingWindowTranscriptionUpdate>>();
  lock_.locked([&](EngineLock::Hold&) { updateContinuation_ = stream; });
  return stream;
}

void SlidingWindowAsrManager::runRecognizerTask(const platform::CancellationToken& cancel) {
  logger_.info("Recognition task started, waiting for audio...");
  // Waits for audio without the lock.
  while (std::optional<AudioPCMBuffer> buffer = input_.receive()) {
    if (cancel.isCancelled()) break;
    EngineLock::Hold hold(lock_);
    std::vector<float> samples;
    try {
      samples = audioConverter_.resampleBuffer(*buffer);
    } catch (const std::exception& error) {
      if (dynamic_cast<const platform::CancellationError*>(&error) || cancel.isCancelled()) return;
      const auto failure = SlidingWindowAsrError::audioBufferProcessingFailed(std::current_exception());
      logger_.error("Audio buffer processing error: " + failure.description());
      attemptErrorRecovery(failure);
      continue;
    }
    appendSamplesAndProcess(hold, std::move(samples), cancel);
  }
  EngineLock::Hold hold(lock_);
  flushRemaining(hold, cancel);
  logger_.info("Recognition task completed");
}

void SlidingWindowAsrManager::appendSamplesAndProcess(EngineLock::Hold& hold, std::vector<float> samples,
                                                      const platform::CancellationToken& cancel) {
  sampleBuffer_.insert(sampleBuffer_.end(), samples.begin(), samples.end());
  for (;;) {
    const int64_t C = config_.chunkSamples();
    const int64_t L = config_.leftContextSamples();
    const int64_t R = config_.rightContextSamples();
    const int64_t end = bufferStartIndex_ + static_cast<int64_t>(sampleBuffer_.size());
    const int64_t c = nextWindowCenterStart_;
    if (end < c + C + R) return;
    const int64_t start = std::max<int64_t>(0, c - L);
    std::optional<std::vector<float>> window = windowSamples(start, c + C + R);
    if (!window) return;
    const uint64_t stamp = hold.stamp();
    processWindow(hold, std::move(*window), start, false, cancel);
    if (!hold.unchangedSince(stamp)) continue;  // a reset or a new start meanwhile: plan from the new state
    nextWindowCenterStart_ = c + C;
    trimSampleBuffer();
  }
}

void SlidingWindowAsrManager::flushRemaining(EngineLock::Hold& hold, const platform::CancellationToken& cancel) {
  for (;;) {
    const int64_t C = config_.chunkSamples();
    const int64_t L = config_.leftContextSamples();
    const int64_t end = bufferStartIndex_ + static_cast<int64_t>(sampleBuffer_.size());
    const int64_t c = nextWindowCenterStart_;
    if (c >= end) return;
    const int64_t n = std::min(end - c, C);
    const int64_t windowEnd = c + n;
    const bool last = windowEnd >= end;
    // A short last centre is decoded with as much earlier audio as a chunk and the left context allow.
    const int64_t start = last ? std::max<int64_t>(0, windowEnd - C - L) : std::max<int64_t>(0, c - L);
    std::optional<std::vector<float>> window = windowSamples(start, windowEnd);
    if (!window) return;
    const uint64_t stamp = hold.stamp();
    processWindow(hold, std::move(*window), start, last, cancel);
    if (!hold.unchangedSince(stamp)) continue;
    nextWindowCenterStart_ = c + n;
    trimSampleBuffer();
  }
}

std::optional<std::vector<float>> SlidingWindowAsrManager::windowSamples(int64_t start, int64_t end) const {
  const int64_t from = std::max<int64_t>(0, start - bufferStartIndex_);
  const int64_t to = end - bufferStartIndex_;
  if (to <= from || to > static_cast<int64_t>(sampleBuffer_.size())) return std::nullopt;
  return std::vector<float>(sampleBuffer_.begin() + from, sampleBuffer_.begin() + to);
}

void SlidingWindowAsrManager::trimSampleBuffer() {
  const int64_t keep =
      std::max<int64_t>(0, nextWindowCenterStart_ - config_.leftContextSamples() - config_.chunkSamples());
  const int64_t drop = keep - bufferStartIndex_;
  if (drop > 0 && static_cast<int64_t>(sampleBuffer_.size()) >= drop) {
    sampleBuffer_.erase(sampleBuffer_.begin(), sampleBuffer_.begin() + drop);
    bufferStartIndex_ += drop;
  }
}

// MARK: - End of stream and lifecycle

std::string SlidingWindowAsrManager::finish() {
  logger_.info("Finishing sliding-window ASR...");
  input_.close();
  std::optional<std::shared_future<void>> task =
      lock_.locked([&](EngineLock::Hold&) -> std::optional<std::shared_future<void>> {
        if (!recognizerTask_) return std::nullopt;
        return recognizerTask_->done;
      });
  if (task) {
    try {
      task->get();
    } catch (const std::exception& error) {
      logger_.error("Recognition task failed: " + platform::fullFormOf(error));
      throw;
    }
  }
  return lock_.locked([&](EngineLock::Hold&) {
    if (processedChunks_ == 0 && lastWindowError_) {
      logger_.error("All " + std::to_string(failedWindowCount_) +
                    " window(s) failed to process; throwing last error instead of returning an empty transcript");
      throw *lastWindowError_;
    }
    if (failedWindowCount_ > 0) {
      logger_.warning(std::to_string(failedWindowCount_) +
                      " window(s) failed during streaming; transcript may be missing segments");
    }
    const std::string text = !vocabularyBoosting_ && !accumulatedTokens_.empty() && asrManager_
                                 ? asrManager_->convertTokensToText(accumulatedTokens_)
                                 : appendingVolatile(confirmedTranscript_, volatileTranscript_);
    logger_.info("Final transcription: " + std::to_string(unicode::characters(text).size()) + " characters");
    return text;
  });
}

void SlidingWindowAsrManager::reset() {
  lock_.locked([&](EngineLock::Hold& hold) {
    volatileTranscript_.clear();
    confirmedTranscript_.clear();
    processedChunks_ = 0;
    failedWindowCount_ = 0;
    lastWindowError_.reset();
    sampleBuffer_.clear();
    bufferStartIndex_ = 0;
    nextWindowCenterStart_ = 0;
    if (asrManager_) decoderState_ = freshDecoderState();
    accumulatedTokens_.clear();
    accumulatedTokenTimestamps_.clear();
    lastWindowRenderedLastWord_.reset();
    hold.markChanged();
    logger_.info("SlidingWindowAsrManager reset for source: " + audioSourceText(audioSource_));
  });
}

void SlidingWindowAsrManager::cancel() {
  input_.close();
  lock_.locked([&](EngineLock::Hold&) {
    if (recognizerTask_) recognizerTask_->cancel.cancel();
    if (updateContinuation_) updateContinuation_->close();
  });
  logger_.info("SlidingWindowAsrManager cancelled");
}

void SlidingWindowAsrManager::cleanup() {
  cancel();
  std::shared_ptr<AsrManager> recognizer;
  lock_.locked([&](EngineLock::Hold&) { recognizer = std::move(asrManager_); });
  // Outside the lock: the recognizer may still be finishing a window.
  if (recognizer) recognizer->cleanup();
  logger_.info("SlidingWindowAsrManager resources cleaned up");
}

std::string SlidingWindowAsrManager::volatileTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return volatileTranscript_; });
}

std::string SlidingWindowAsrManager::confirmedTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return confirmedTranscript_; });
}

AudioSource SlidingWindowAsrManager::source() const {
  return lock_.locked([&](EngineLock::Hold&) { return audioSource_; });
}

void SlidingWindowAsrManager::setWindowDecoderForTesting(WindowDecoder decoder) {
  lock_.locked([&](EngineLock::Hold&) { windowDecoder_ = std::move(decoder); });
}

SlidingWindowAsrManager::StreamState SlidingWindowAsrManager::streamState() const {
  return lock_.locked([&](EngineLock::Hold&) {
    return StreamState{accumulatedTokens_,     accumulatedTokenTimestamps_,
                       lastWindowRenderedLastWord_, bufferStartIndex_,
                       static_cast<int64_t>(sampleBuffer_.size()), nextWindowCenterStart_,
                       processedChunks_,       failedWindowCount_,
                       lastWindowError_};
  });
}

// MARK: - Error recovery

void SlidingWindowAsrManager::attemptErrorRecovery(const std::exception& error) {
  logger_.warning("Attempting error recovery for: " + platform::fullFormOf(error));
  const auto* known = dynamic_cast<const SlidingWindowAsrError*>(&error);
  if (!known) {
    resetDecoderForRecovery();
    return;
  }
  using Case = SlidingWindowAsrError::Case;
  switch (known->errorCase()) {
    case Case::audioBufferProcessingFailed:
      logger_.info("Recovering from audio buffer error");
      break;
    case Case::audioConversionFailed:
      logger_.info("Recovering from audio conversion error");
      break;
    case Case::modelProcessingFailed:
      logger_.info("Recovering from model processing error - resetting decoder state");
      resetDecoderForRecovery();
      break;
    case Case::invalidConfiguration:
      logger_.error("Configuration error cannot be recovered automatically");
      break;
    case Case::modelsNotLoaded:
      logger_.error("Models not loaded - cannot recover automatically");
      break;
    case Case::bufferOverflow:
      logger_.info("Buffer overflow handled automatically");
      break;
    case Case::streamAlreadyExists:
      logger_.error("Stream already exists - cannot recover automatically");
      break;
  }
}

void SlidingWindowAsrManager::resetDecoderForRecovery() {
  if (!asrManager_) return;
  decoderState_ = freshDecoderState();
  logger_.info("Successfully reset decoder state during error recovery");
}

}  // namespace sonveil
