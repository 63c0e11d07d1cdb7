#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "platform/concurrency/serial_queue.h"
#include "sonveil/asr/streaming/commit/commit_layer_update.h"
#include "sonveil/asr/streaming/commit/punctuation_split.h"

namespace sonveil {

// Sits after a streaming recognizer and splits what it shows into committed text, which never
// changes again, and ghost text, the tail the next partial result may still replace. Text is
// committed behind the last punctuation mark of a partial result, at an end of utterance, on
// request, or when no partial text has come for the debounce time-out.
//
// A serialized object: every operation, including the update callback it makes, runs under one
// lock, so updates reach the callback in order; the callback may call back into the layer from
// the same thread. The debounce timer is delayed work on a timer queue that holds the layer only
// weakly (a released layer commits nothing) and commits only while no later operation has
// superseded it.
class PunctuationCommitLayer {
 public:
  using UpdateCallback = std::function<void(const CommitLayerUpdate&)>;

  // A time-out that is negative or not a number counts as 0; one beyond the clock's range waits
  // for ever. The timer runs on `timerQueue` (and its clock), which must outlive the layer.
  static std::shared_ptr<PunctuationCommitLayer> create(double debounceTimeout, const std::set<std::string>& punctuationMarks,
                                                        bool commitOnTimeout,
                                                        platform::SerialQueue& timerQueue = defaultTimerQueue());

  // The process-wide queue the timers run on by default.
  static platform::SerialQueue& defaultTimerQueue();

  ~PunctuationCommitLayer();
  PunctuationCommitLayer(const PunctuationCommitLayer&) = delete;
  PunctuationCommitLayer& operator=(const PunctuationCommitLayer&) = delete;

  double debounceTimeout() const { return debounceTimeout_; }
  bool commitOnTimeout() const { return commitOnTimeout_; }

  // `text` is the recognizer's partial text behind what was committed; it replaces the ghost text.
  CommitLayerUpdate processPartialText(const std::string& text);
  CommitLayerUpdate processEOU();
  CommitLayerUpdate manualCommit();
  // Clears both texts; the callback receives three empty texts and no reason.
  void reset();
  void setUpdateCallback(UpdateCallback callback);

  // Runs on the timer queue after a timer woke and passed its checks, before it enters the layer.
  void setTimerWokeHookForTesting(std::function<void()> hook);

 private:
  PunctuationCommitLayer(double debounceTimeout, const std::set<std::string>& punctuationMarks, bool commitOnTimeout,
                         platform::SerialQueue& timerQueue);

  CommitLayerUpdate makeUpdate(std::optional<CommitReason> reason) const;
  void deliver(const CommitLayerUpdate& update) const;
  void stopTimer();
  void startDebounceTimer();
  // Appends the ghost text to the committed text, one space between them unless the committed
  // text ends in white space.
  void commitGhostWhole();
  CommitLayerUpdate commitAll(CommitReason reason);
  void onTimerFired(uint64_t generation);

  const double debounceTimeout_;
  const PunctuationMarks punctuationMarks_;
  const bool commitOnTimeout_;
  const platform::Clock::duration debounceDelay_;
  platform::SerialQueue& timerQueue_;
  std::weak_ptr<PunctuationCommitLayer> self_;

  mutable std::recursive_mutex mutex_;
  std::string committedText_;
  std::string ghostText_;
  std::optional<platform::CancellationToken> debounceTask_;
  uint64_t debounceGeneration_ = 0;
  UpdateCallback updateCallback_;
  std::function<void()> timerWokeHook_;
};

}  // namespace sonveil
