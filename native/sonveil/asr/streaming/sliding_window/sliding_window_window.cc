// One window of the sliding-window engine: decoding, take-back of re-decoded tokens, rescoring,
// the two transcripts and the update.
#include <chrono>

#include "platform/base/number_format.h"
#include "sonveil/asr/common/fixed_format.h"
#include "sonveil/asr/streaming/sliding_window/sliding_window_asr_manager.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

constexpr int64_t kSamplesPerFrame = 1280;

std::optional<std::string> lastWord(const std::string& text) {
  const std::vector<std::string> words = unicode::splitDroppingEmpty(text, ' ');
  if (words.empty()) return std::nullopt;
  return words.back();
}

std::string comparableWord(const std::string& word) {
  return unicode::lowercased(
      unicode::trimming(word, [](char32_t c) { return unicode::isPunctuation(c) || unicode::isWhiteSpace(c); }));
}

// Seconds of audio received so far.
double receivedSeconds(const SlidingWindowSampleBuffer& samples) {
  return static_cast<double>(samples.end()) / static_cast<double>(SlidingWindowAsrConfig::sampleRate);
}

}  // namespace

struct SlidingWindowAsrManager::DecodedWindow {
  explicit DecodedWindow(TdtDecoderState state) : decoderState(std::move(state)) {}

  AsrManager::WindowResult answer;
  TdtDecoderState decoderState;
  std::vector<int64_t> streamFrames;
  double processingTime = 0;
  ASRResult result;     // token timings in stream seconds
  ASRResult published;  // after rescoring
  std::vector<VocabularyRescorer::RescoringResult> appliedReplacements;
};

void SlidingWindowAsrManager::processWindow(EngineLock::Hold& hold, std::vector<float> window,
                                            int64_t windowStartSample, bool isLastChunk,
                                            const platform::CancellationToken& cancel) {
  const auto began = std::chrono::steady_clock::now();
  if (!decoderState_) {
    logger_.error("Decoder state not initialized");
    return;
  }
  if (!asrManager_ || cancel.isCancelled()) return;
  // Everything the unlocked work reads is this window's own copy.
  const std::shared_ptr<AsrManager> recognizer = asrManager_;
  const WindowDecoder decoder = windowDecoder_;
  const std::shared_ptr<const VocabularyBoostingSession> session = vocabularyBoosting_;
  const std::vector<int64_t> previousTokens = transcript_.accumulatedTokens;
  const std::vector<int64_t> previousTimestamps = transcript_.accumulatedTokenTimestamps;
  const WindowRequest request{window,         windowStartSample,  windowStartSample / kSamplesPerFrame,
                              isLastChunk,    previousTokens,     previousTimestamps,
                              config_.language};
  const uint64_t stamp = hold.stamp();
  DecodedWindow decoded(*decoderState_);
  try {
    decoded.answer = hold.unlocked([&] {
      if (decoder) return decoder(*recognizer, request, decoded.decoderState, cancel);
      return recognizer->transcribeChunk(window, decoded.decoderState, previousTokens, previousTimestamps,
                                         request.globalFrameOffset, isLastChunk, config_.language, cancel);
    });
  } catch (const std::exception& error) {
    // A cancelled window, or one of a stream that is gone, is no failure of this stream.
    if (dynamic_cast<const platform::CancellationError*>(&error) || cancel.isCancelled() ||
        !hold.unchangedSince(stamp)) {
      return;
    }
    recordFailedWindow(std::current_exception());
    return;
  }
  if (!hold.unchangedSince(stamp)) return;

  const AsrManager::WindowResult& answer = decoded.answer;
  decoded.streamFrames = applyGlobalFrameOffset(answer.timestamps, windowStartSample);
  decoded.processingTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const auto windowResult = [&](const std::vector<int64_t>& frames) {
    return recognizer->processTranscriptionResult(answer.tokens, frames, answer.confidences, {},
                                                  answer.encoderSequenceLength, static_cast<int64_t>(window.size()),
                                                  decoded.processingTime);
  };
  decoded.result = windowResult(decoded.streamFrames);
  decoded.published = decoded.result;
  if (session) {
    // The session measures times from the window's first sample.
    const ASRResult local = windowResult(answer.timestamps);
    const std::optional<VocabularyRescorer::RescoreOutput> output = hold.unlocked([&] {
      return session->rescore(decoded.result.text, local.tokenTimings.value_or(std::vector<TokenTiming>{}), window);
    });
    if (!hold.unchangedSince(stamp)) return;
    std::vector<std::string> appliedTerms;
    if (output) {
      for (const auto& replacement : output->replacements) {
        if (!replacement.shouldReplace) continue;
        decoded.appliedReplacements.push_back(replacement);
        if (replacement.replacementWord) appliedTerms.push_back(*replacement.replacementWord);
      }
    }
    decoded.published.text = output ? output->text : decoded.result.text;
    decoded.published.ctcDetectedTerms = output ? output->detectedTerms : std::vector<std::string>{};
    decoded.published.ctcAppliedTerms =
        appliedTerms.empty() ? std::nullopt : std::optional<std::vector<std::string>>(std::move(appliedTerms));
  }
  applyWindow(decoded);
}

void SlidingWindowAsrManager::recordFailedWindow(const std::exception_ptr& error) {
  ++transcript_.failedWindowCount;
  transcript_.lastWindowError = SlidingWindowAsrError::modelProcessingFailed(error);
  logger_.error("Model processing error (window failure #" + std::to_string(transcript_.failedWindowCount) +
                "): " + transcript_.lastWindowError->description());
  attemptErrorRecovery(*transcript_.lastWindowError);
}

void SlidingWindowAsrManager::applyWindow(DecodedWindow& window) {
  const AsrManager::WindowResult& answer = window.answer;
  decoderState_ = window.decoderState;
  if (const auto tail = transcript_.takeBackTokens(answer.droppedPreviousTokens); tail && asrManager_) {
    transcript_.takeBackText(asrManager_->convertTokensToText(*tail));
  }
  transcript_.accept(answer.tokens, window.streamFrames);

  ++transcript_.processedChunks;
  logger_.debug("Window " + std::to_string(transcript_.processedChunks) + ": '" + window.result.text + "' in " +
                formatFixed(window.processingTime, 3) + "s");

  // Comparisons with NaN are false, so a NaN never confirms.
  const bool confirmed = receivedSeconds(samples_) >= config_.minContextForConfirmation &&
                         window.result.confidence >= config_.confirmationThreshold;
  updateTranscriptionState(window.published, confirmed);
  transcript_.lastWindowRenderedLastWord =
      renderedLastWord(window.result.text, window.published.text, window.appliedReplacements);

  publish({.text = window.published.text,
           .isConfirmed = confirmed,
           .confidence = window.result.confidence,
           .timestamp = std::chrono::system_clock::now(),
           .tokenIds = answer.tokens,
           .tokenTimings = window.result.tokenTimings.value_or(std::vector<TokenTiming>{}),
           .ctcDetectedTerms = window.published.ctcDetectedTerms,
           .ctcAppliedTerms = window.published.ctcAppliedTerms});
}

void SlidingWindowAsrManager::updateTranscriptionState(const ASRResult& result, bool shouldConfirm) {
  const double received = receivedSeconds(samples_);
  const std::string confidence = platform::formatShortest(result.confidence);
  transcript_.update(result.text, shouldConfirm);
  if (shouldConfirm) {
    logger_.debug("CONFIRMED (" + confidence + ", " + formatFixed(received, 1) +
                  "s context): promoted to confirmed; new volatile '" + result.text + "'");
    return;
  }
  const std::string reason = received >= config_.minContextForConfirmation
                                 ? "low confidence"
                                 : "insufficient context (" + formatFixed(received, 1) + "s)";
  logger_.debug("VOLATILE (" + confidence + "): " + reason + " - updated volatile '" + result.text + "'");
}

void SlidingWindowAsrManager::publish(SlidingWindowTranscriptionUpdate update) {
  // A stream its reader closed is let go; without a stream the update is lost.
  if (updateContinuation_ && !updateContinuation_->send(std::move(update))) updateContinuation_.reset();
}

std::vector<int64_t> SlidingWindowAsrManager::applyGlobalFrameOffset(const std::vector<int64_t>& frames,
                                                                     int64_t windowStartSample) {
  const int64_t offset = windowStartSample / kSamplesPerFrame;
  if (frames.empty() || offset == 0) return frames;
  std::vector<int64_t> shifted;
  shifted.reserve(frames.size());
  for (int64_t frame : frames) shifted.push_back(frame + offset);
  return shifted;
}

std::optional<std::string> SlidingWindowAsrManager::renderedLastWord(
    const std::string& rawText, const std::string& renderedText,
    const std::vector<VocabularyRescorer::RescoringResult>& replacements) {
  const std::optional<std::string> rawLast = lastWord(rawText);
  if (!rawLast) return std::nullopt;
  const std::string wanted = comparableWord(*rawLast);
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    if (!it->shouldReplace || comparableWord(it->originalWord) != wanted) continue;
    if (it->replacementWord && !it->replacementWord->empty()) return *it->replacementWord;
    break;
  }
  return lastWord(renderedText);
}

}  // namespace sonveil
