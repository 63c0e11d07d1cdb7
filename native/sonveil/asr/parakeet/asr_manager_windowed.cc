#include <algorithm>
#include <cstdlib>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/asr/common/sequence_matcher.h"
#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/window_seam.h"

namespace sonveil {
namespace {

constexpr int64_t kMaxOverlap = 12;
constexpr int64_t kJitterFrames = 5;
constexpr int64_t kSeamFrameTolerance = 10;

struct TimedToken {
  int64_t id;
  int64_t timestamp;  // −1 when unknown
};

std::vector<TimedToken> timed(const std::vector<int64_t>& ids, const std::optional<std::vector<int64_t>>& frames) {
  const bool known = frames && frames->size() == ids.size();
  std::vector<TimedToken> out;
  for (size_t i = 0; i < ids.size(); ++i) out.push_back({ids[i], known ? (*frames)[i] : -1});
  return out;
}

template <typename T>
void dropFront(std::vector<T>& values, int64_t count) {
  values.erase(values.begin(), values.begin() + std::min<int64_t>(count, static_cast<int64_t>(values.size())));
}

std::vector<int64_t> prefix(const std::vector<int64_t>& values, int64_t count) {
  return std::vector<int64_t>(values.begin(), values.begin() + std::min<int64_t>(count, static_cast<int64_t>(values.size())));
}

}  // namespace

WindowSeam::Pieces AsrManager::piecesOf(const std::vector<int64_t>& tokens) const {
  WindowSeam::Pieces pieces;
  for (int64_t id : tokens) {
    const auto found = vocabulary_.find(id);
    pieces.push_back(found != vocabulary_.end() ? found->second : "");
  }
  return pieces;
}

AsrManager::DeduplicationResult AsrManager::removeDuplicateTokenSequence(
    const std::vector<int64_t>& previous, const std::vector<int64_t>& current, int64_t maxOverlap,
    const std::optional<std::vector<int64_t>>& previousTimestamps,
    const std::optional<std::vector<int64_t>>& currentTimestamps, int64_t frameTolerance,
    const std::optional<std::unordered_set<int64_t>>& punctuationTokens) const {
  const std::unordered_set<int64_t>& punctuation =
      punctuationTokens ? *punctuationTokens : ASRConstants::punctuationTokenSet();
  std::vector<int64_t> rest = current;
  std::optional<std::vector<int64_t>> restFrames = currentTimestamps;
  int64_t removed = 0;
  if (!previous.empty() && !rest.empty() && previous.back() == rest.front() && punctuation.count(rest.front())) {
    dropFront(rest, 1);
    if (restFrames) dropFront(*restFrames, 1);
    removed = 1;
  }
  const std::vector<TimedToken> before = timed(previous, previousTimestamps);
  const std::vector<TimedToken> after = timed(rest, restFrames);
  const auto matches = [&](const TimedToken& a, const TimedToken& b) {
    return a.id == b.id && (a.timestamp < 0 || b.timestamp < 0 || std::abs(a.timestamp - b.timestamp) <= frameTolerance);
  };
  if (auto m = SequenceMatcher::findSuffixPrefixMatch(before, after, maxOverlap, matches)) {
    logger_.debug("Found exact suffix-prefix overlap of length " + std::to_string(m->length));
    dropFront(rest, m->length);
    return {rest, m->length + removed};
  }
  const int64_t boundary = config_.tdtConfig.boundarySearchFrames;
  if (auto m = SequenceMatcher::findBoundedSubstringMatch(
          before, after, std::min<int64_t>(static_cast<int64_t>(previous.size()), 15), boundary, matches)) {
    logger_.debug("Found duplicate sequence length=" + std::to_string(m->length) +
                  " at currStart=" + std::to_string(m->rightStartIndex) +
                  " (boundarySearch=" + std::to_string(boundary) + ")");
    dropFront(rest, m->rightStartIndex + m->length);
    return {rest, m->rightStartIndex + m->length + removed};
  }
  return {rest, removed};
}

AsrManager::WindowResult AsrManager::transcribeChunk(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                                     const std::vector<int64_t>& previousTokens,
                                                     const std::optional<std::vector<int64_t>>& previousTokenTimestamps,
                                                     int64_t globalFrameOffset, bool isLastChunk,
                                                     std::optional<Language> language,
                                                     const platform::CancellationToken& cancel) {
  std::lock_guard lock(lock_);
  auto [window, alignedLength] = AsrWindowInference::frameAlignedAudio(samples, previousTokens.empty());
  if (static_cast<int64_t>(window.size()) < ASRConstants::maxModelSamples) {
    window.resize(static_cast<size_t>(ASRConstants::maxModelSamples), 0.0f);
  }

  const bool redecode = isLastChunk || !previousTokens.empty();
  std::optional<int64_t> trailingStart;
  std::optional<int64_t> lastWordStartFrame;
  if (redecode && previousTokenTimestamps && previousTokenTimestamps->size() == previousTokens.size()) {
    trailingStart = WindowSeam::trailingWordStartIndex(piecesOf(previousTokens));
    if (trailingStart) lastWordStartFrame = (*previousTokenTimestamps)[static_cast<size_t>(*trailingStart)];
  }
  const WindowSeam::RedecodePlan plan =
      WindowSeam::redecodePlan(redecode, previousTokens, previousTokenTimestamps, globalFrameOffset, lastWordStartFrame);
  const bool fromFirstFrame = plan.initialTimeIndexOverride == 0;
  if (fromFirstFrame) decoderState = TdtDecoderState::make(decoderLayerCount());

  // Every frame of the hypothesis counts from the window's first frame.
  const InferenceResult inference = executeMLInferenceWithTimings(
      window, alignedLength, std::nullopt, decoderState,
      {.isLastChunk = isLastChunk,
       .language = language,
       .emitTokensAfterGlobalFrame = plan.emitTokensAfterGlobalFrame,
       .initialTimeIndexOverride = plan.initialTimeIndexOverride},
      cancel);
  const TdtHypothesis& h = inference.hypothesis;
  WindowResult result{h.tokens, h.timestamps, h.tokenConfidences, inference.encoderSequenceLength, 0};
  // Global frames, for comparing with the caller's transcript.
  std::vector<int64_t> globalFrames;
  for (int64_t t : result.timestamps) globalFrames.push_back(t + globalFrameOffset);

  std::vector<int64_t> previous = previousTokens;
  std::optional<std::vector<int64_t>> previousFrames = previousTokenTimestamps;
  if (fromFirstFrame && trailingStart && previousTokenTimestamps) {
    std::vector<int64_t> suppressedFrames;
    for (int64_t t : h.suppressedTimestamps) suppressedFrames.push_back(t + globalFrameOffset);
    const WindowSeam::SeamReconciliation seam = WindowSeam::reconcileFinalWindowSeam(
        previousTokens, *previousTokenTimestamps, *trailingStart, result.tokens, globalFrames,
        piecesOf(result.tokens), piecesOf(previousTokens), piecesOf(h.suppressedTokens), suppressedFrames,
        kJitterFrames, kSeamFrameTolerance);
    if (seam.droppedCurrent >= 1) {
      dropFront(result.tokens, seam.droppedCurrent);
      dropFront(result.timestamps, seam.droppedCurrent);
      dropFront(globalFrames, seam.droppedCurrent);
      dropFront(result.confidences, seam.droppedCurrent);
    }
    previous = prefix(previousTokens, *trailingStart);
    previousFrames = prefix(*previousTokenTimestamps, *trailingStart);
    if (seam.droppedPrevious > 0 || seam.droppedCurrent > 0) {
      logger_.debug("Window seam: dropped " + std::to_string(seam.droppedPrevious) + " trailing previous token(s), " +
                    std::to_string(seam.droppedCurrent) + " leading current token(s)");
    }
    result.droppedPreviousTokens = seam.droppedPrevious;
  }

  if (!previous.empty() && !result.tokens.empty()) {
    const std::optional<std::vector<int64_t>> currentFrames =
        previousFrames ? std::optional(globalFrames) : std::nullopt;
    const DeduplicationResult dedup =
        removeDuplicateTokenSequence(previous, result.tokens, kMaxOverlap, previousFrames, currentFrames,
                                     fromFirstFrame ? kSeamFrameTolerance : ASRConstants::duplicateFrameTolerance,
                                     punctuationTokenIds_);
    if (dedup.removedCount >= 1) {
      result.tokens = dedup.deduped;
      dropFront(result.timestamps, dedup.removedCount);
      dropFront(result.confidences, dedup.removedCount);
    }
  }
  return result;
}

}  // namespace sonveil
