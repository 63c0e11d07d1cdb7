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

bool endsWithBlankAnd(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0 &&
         text[text.size() - tail.size() - 1] == ' ';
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
  const std::vector<int64_t> previousTokens = accumulatedTokens_;
  const std::vector<int64_t> previousTimestamps = accumulatedTokenTimestamps_;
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
  ++failedWindowCount_;
  lastWindowError_ = SlidingWindowAsrError::modelProcessingFailed(error);
  logger_.error("Model processing error (window failure #" + std::to_string(failedWindowCount_) +
                "): " + lastWindowError_->description());
  attemptErrorRecovery(*lastWindowError_);
}

void SlidingWindowAsrManager::applyWindow(DecodedWindow& window) {
  const AsrManager::WindowResult& answer = window.answer;
  decoderState_ = window.decoderState;
  takeBackTokens(answer.droppedPreviousTokens);

  // The two lists stay equally long: surplus frames are dropped, missing ones are -1.
  accumulatedTokens_.insert(accumulatedTokens_.end(), answer.tokens.begin(), answer.tokens.end());
  for (size_t i = 0; i < answer.tokens.size(); ++i) {
    accumulatedTokenTimestamps_.push_back(i < window.streamFrames.size() ? window.streamFrames[i] : -1);
  }

  ++processedChunks_;
  logger_.debug("Window " + std::to_string(processedChunks_) + ": '" + window.result.text + "' in " +
                formatFixed(window.processingTime, 3) + "s");

  // Comparisons with NaN are false, so a NaN never confirms.
  const bool confirmed = receivedSeconds() >= config_.minContextForConfirmation &&
                         window.result.confidence >= config_.confirmationThreshold;
  updateTranscriptionState(window.published, confirmed);
  lastWindowRenderedLastWord_ =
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

void SlidingWindowAsrManager::takeBackTokens(int64_t dropped) {
  const auto count = static_cast<int64_t>(accumulatedTokens_.size());
  if (dropped <= 0 || dropped >= count) return;
  const std::vector<int64_t> tail(accumulatedTokens_.end() - dropped, accumulatedTokens_.end());
  accumulatedTokens_.resize(static_cast<size_t>(count - dropped));
  const auto frames = static_cast<int64_t>(accumulatedTokenTimestamps_.size());
  accumulatedTokenTimestamps_.resize(static_cast<size_t>(frames - std::min(dropped, frames)));
  if (!asrManager_) return;

  const std::string droppedText = asrManager_->convertTokensToText(tail);
  if (droppedText.empty()) return;
  // The text may have been published changed by the vocabulary: then its last word as published.
  std::vector<std::string> candidates{droppedText};
  if (lastWindowRenderedLastWord_) candidates.push_back(*lastWindowRenderedLastWord_);
  for (const std::string& candidate : candidates) {
    for (std::string* transcript : {&volatileTranscript_, &confirmedTranscript_}) {
      if (*transcript == candidate) {
        transcript->clear();
        return;
      }
      if (endsWithBlankAnd(*transcript, candidate)) {
        transcript->resize(transcript->size() - candidate.size() - 1);
        return;
      }
    }
  }
}

double SlidingWindowAsrManager::receivedSeconds() const {
  return static_cast<double>(bufferStartIndex_ + static_cast<int64_t>(sampleBuffer_.size())) /
         static_cast<double>(SlidingWindowAsrConfig::sampleRate);
}

void SlidingWindowAsrManager::updateTranscriptionState(const ASRResult& result, bool shouldConfirm) {
  const double received = receivedSeconds();
  const std::string confidence = platform::formatShortest(result.confidence);
  if (shouldConfirm) {
    if (!volatileTranscript_.empty()) confirmedTranscript_ = appendingVolatile(confirmedTranscript_, volatileTranscript_);
    volatileTranscript_ = result.text;
    logger_.debug("CONFIRMED (" + confidence + ", " + formatFixed(received, 1) +
                  "s context): promoted to confirmed; new volatile '" + result.text + "'");
    return;
  }
  volatileTranscript_ = appendingVolatile(volatileTranscript_, result.text);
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

std::string SlidingWindowAsrManager::appendingVolatile(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " " + second;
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
