#include "sonveil/asr/streaming/commit/punctuation_commit_layer.h"

#include <chrono>
#include <cmath>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

// Seconds to the timer's delay: whole nanoseconds, truncated.
platform::Clock::duration delayFor(double seconds) {
  if (!(seconds > 0)) return platform::Clock::duration::zero();  // negative, zero or NaN
  const double nanoseconds = std::trunc(seconds * 1e9);
  // 2^63: the first value a signed 64-bit count of nanoseconds cannot hold.
  if (nanoseconds >= 9223372036854775808.0) return platform::Clock::duration::max();
  return std::chrono::duration_cast<platform::Clock::duration>(
      std::chrono::nanoseconds(static_cast<int64_t>(nanoseconds)));
}

// Reads only the last scalar: the committed text grows for the whole stream.
bool endsInWhiteSpace(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  const std::u32string last = unicode::scalars(std::string_view(text).substr(start));
  return !last.empty() && unicode::isWhiteSpace(last.back());
}

}  // namespace

std::shared_ptr<PunctuationCommitLayer> PunctuationCommitLayer::create(double debounceTimeout,
                                                                       const std::set<std::string>& punctuationMarks,
                                                                       bool commitOnTimeout,
                                                                       platform::SerialQueue& timerQueue) {
  std::shared_ptr<PunctuationCommitLayer> layer(
      new PunctuationCommitLayer(debounceTimeout, punctuationMarks, commitOnTimeout, timerQueue));
  layer->self_ = layer;
  return layer;
}

platform::SerialQueue& PunctuationCommitLayer::defaultTimerQueue() {
  // Never destroyed: layers may outlive static destruction order.
  static auto* queue = new platform::SerialQueue("sonveil.commit-timer");
  return *queue;
}

PunctuationCommitLayer::PunctuationCommitLayer(double debounceTimeout, const std::set<std::string>& punctuationMarks,
                                               bool commitOnTimeout, platform::SerialQueue& timerQueue)
    : debounceTimeout_(debounceTimeout),
      punctuationMarks_(punctuationMarks),
      commitOnTimeout_(commitOnTimeout),
      debounceDelay_(delayFor(debounceTimeout)),
      timerQueue_(timerQueue) {}

PunctuationCommitLayer::~PunctuationCommitLayer() {
  if (debounceTask_) debounceTask_->cancel();
}

CommitLayerUpdate PunctuationCommitLayer::processPartialText(const std::string& text) {
  std::lock_guard lock(mutex_);
  stopTimer();
  std::optional<CommitReason> reason;
  if (std::optional<PunctuationSplit> split = splitAtLastMark(text, punctuationMarks_)) {
    committedText_ += split->head;
    ghostText_ = std::move(split->tail);
    // The tail behind a mark waits for the next partial text; no time-out commits it.
    reason = CommitReason::punctuation(std::move(split->mark));
  } else {
    ghostText_ = text;
    startDebounceTimer();
  }
  CommitLayerUpdate update = makeUpdate(std::move(reason));
  deliver(update);
  return update;
}

CommitLayerUpdate PunctuationCommitLayer::processEOU() { return commitAll(CommitReason::endOfUtterance()); }

CommitLayerUpdate PunctuationCommitLayer::manualCommit() { return commitAll(CommitReason::manualCommit()); }

void PunctuationCommitLayer::reset() {
  std::lock_guard lock(mutex_);
  stopTimer();
  committedText_.clear();
  ghostText_.clear();
  deliver(makeUpdate(std::nullopt));
}

void PunctuationCommitLayer::setUpdateCallback(UpdateCallback callback) {
  std::lock_guard lock(mutex_);
  updateCallback_ = std::move(callback);
}

void PunctuationCommitLayer::setTimerWokeHookForTesting(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  timerWokeHook_ = std::move(hook);
}

CommitLayerUpdate PunctuationCommitLayer::makeUpdate(std::optional<CommitReason> reason) const {
  CommitLayerUpdate update;
  update.committedText = committedText_;
  update.ghostText = ghostText_;
  if (committedText_.empty())
    update.totalText = ghostText_;
  else if (ghostText_.empty())
    update.totalText = committedText_;
  else
    update.totalText = committedText_ + ghostText_;
  update.lastCommitReason = std::move(reason);
  update.timestamp = std::chrono::system_clock::now();
  return update;
}

void PunctuationCommitLayer::deliver(const CommitLayerUpdate& update) const {
  // A copy, so a callback that replaces itself does not destroy the function it runs in.
  const UpdateCallback callback = updateCallback_;
  if (callback) callback(update);
}

void PunctuationCommitLayer::stopTimer() {
  if (debounceTask_) debounceTask_->cancel();
  debounceTask_.reset();
  ++debounceGeneration_;  // wraps
}

void PunctuationCommitLayer::startDebounceTimer() {
  stopTimer();
  const uint64_t generation = debounceGeneration_;
  platform::CancellationToken task;
  debounceTask_ = task;
  timerQueue_.asyncAfter(debounceDelay_, [weak = self_, task, commitOnTimeout = commitOnTimeout_, generation] {
    if (task.isCancelled()) return;
    const std::shared_ptr<PunctuationCommitLayer> layer = weak.lock();
    if (!layer || !commitOnTimeout || task.isCancelled()) return;
    layer->onTimerFired(generation);
  });
}

void PunctuationCommitLayer::onTimerFired(uint64_t generation) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = timerWokeHook_;
  }
  if (hook) hook();

  std::lock_guard lock(mutex_);
  // Any operation since this timer started has moved the generation on.
  if (debounceGeneration_ != generation || ghostText_.empty()) return;
  commitGhostWhole();
  deliver(makeUpdate(CommitReason::debounceTimeout()));
}

void PunctuationCommitLayer::commitGhostWhole() {
  if (!committedText_.empty() && !endsInWhiteSpace(committedText_)) committedText_ += ' ';
  committedText_ += ghostText_;
  ghostText_.clear();
}

CommitLayerUpdate PunctuationCommitLayer::commitAll(CommitReason reason) {
  std::lock_guard lock(mutex_);
  stopTimer();
  if (!ghostText_.empty()) commitGhostWhole();
  CommitLayerUpdate update = makeUpdate(std::move(reason));
  deliver(update);
  return update;
}

}  // namespace sonveil
