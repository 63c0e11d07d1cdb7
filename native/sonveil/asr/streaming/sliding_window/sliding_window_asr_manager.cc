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
    transcript_.accumulatedTokens.clear();
    transcript_.accumulatedTokenTimestamps.clear();
    transcript_.lastWindowRenderedLastWord.reset();
    transcript_.failedWindowCount = 0;
    transcript_.lastWindowError.reset();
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
  samples_.samples.insert(samples_.samples.end(), samples.begin(), samples.end());
  for (;;) {
    const int64_t C = config_.chunkSamples();
    const int64_t L = config_.leftContextSamples();
    const int64_t R = config_.rightContextSamples();
    const int64_t end = samples_.end();
    const int64_t c = samples_.nextWindowCenterStart;
    if (end < c + C + R) return;
    const int64_t start = std::max<int64_t>(0, c - L);
    std::optional<std::vector<float>> window = samples_.window(start, c + C + R);
    if (!window) return;
    const uint64_t stamp = hold.stamp();
    processWindow(hold, std::move(*window), start, false, cancel);
    if (!hold.unchangedSince(stamp)) continue;  // a reset or a new start meanwhile: plan from the new state
    samples_.nextWindowCenterStart = c + C;
    samples_.trim(config_.leftContextSamples(), config_.chunkSamples());
  }
}

void SlidingWindowAsrManager::flushRemaining(EngineLock::Hold& hold, const platform::CancellationToken& cancel) {
  for (;;) {
    const int64_t C = config_.chunkSamples();
    const int64_t L = config_.leftContextSamples();
    const int64_t end = samples_.end();
    const int64_t c = samples_.nextWindowCenterStart;
    if (c >= end) return;
    const int64_t n = std::min(end - c, C);
    const int64_t windowEnd = c + n;
    const bool last = windowEnd >= end;
    // A short last centre is decoded with as much earlier audio as a chunk and the left context allow.
    const int64_t start = last ? std::max<int64_t>(0, windowEnd - C - L) : std::max<int64_t>(0, c - L);
    std::optional<std::vector<float>> window = samples_.window(start, windowEnd);
    if (!window) return;
    const uint64_t stamp = hold.stamp();
    processWindow(hold, std::move(*window), start, last, cancel);
    if (!hold.unchangedSince(stamp)) continue;
    samples_.nextWindowCenterStart = c + n;
    samples_.trim(config_.leftContextSamples(), config_.chunkSamples());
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
    if (transcript_.processedChunks == 0 && transcript_.lastWindowError) {
      logger_.error("All " + std::to_string(transcript_.failedWindowCount) +
                    " window(s) failed to process; throwing last error instead of returning an empty transcript");
      throw *transcript_.lastWindowError;
    }
    if (transcript_.failedWindowCount > 0) {
      logger_.warning(std::to_string(transcript_.failedWindowCount) +
                      " window(s) failed during streaming; transcript may be missing segments");
    }
    const std::string text =
        !vocabularyBoosting_ && !transcript_.accumulatedTokens.empty() && asrManager_
            ? asrManager_->convertTokensToText(transcript_.accumulatedTokens)
            : appendingVolatile(transcript_.confirmedTranscript, transcript_.volatileTranscript);
    logger_.info("Final transcription: " + std::to_string(unicode::characters(text).size()) + " characters");
    return text;
  });
}

void SlidingWindowAsrManager::reset() {
  lock_.locked([&](EngineLock::Hold& hold) {
    transcript_ = {};
    samples_ = {};
    if (asrManager_) decoderState_ = freshDecoderState();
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
  return lock_.locked([&](EngineLock::Hold&) { return transcript_.volatileTranscript; });
}

std::string SlidingWindowAsrManager::confirmedTranscript() const {
  return lock_.locked([&](EngineLock::Hold&) { return transcript_.confirmedTranscript; });
}

AudioSource SlidingWindowAsrManager::source() const {
  return lock_.locked([&](EngineLock::Hold&) { return audioSource_; });
}

void SlidingWindowAsrManager::setWindowDecoderForTesting(WindowDecoder decoder) {
  lock_.locked([&](EngineLock::Hold&) { windowDecoder_ = std::move(decoder); });
}

SlidingWindowAsrManager::StreamState SlidingWindowAsrManager::streamState() const {
  return lock_.locked([&](EngineLock::Hold&) {
    return StreamState{transcript_.accumulatedTokens,
                       transcript_.accumulatedTokenTimestamps,
                       transcript_.lastWindowRenderedLastWord,
                       samples_.startIndex,
                       static_cast<int64_t>(samples_.samples.size()),
                       samples_.nextWindowCenterStart,
                       transcript_.processedChunks,
                       transcript_.failedWindowCount,
                       transcript_.lastWindowError};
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
