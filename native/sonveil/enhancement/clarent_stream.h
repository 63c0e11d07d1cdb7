#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/enhancement/clarent_config.h"
#include "sonveil/enhancement/clarent_operation_lock.h"

namespace sonveil {

// Runs a Clarent model over microphone and reference audio (16 kHz) delivered in pieces of any
// length: whole blocks of `samplesPerCall` samples go through the model, whose recurrent
// "out_*" states feed the next block's "in_*" inputs, and the model's 256-sample output lag is
// dropped, so output sample i belongs to input sample i. flush() pads the tail: over a clip,
// enhance() and the closing flush() return exactly as many samples as went in.
//
// Every operation holds the stream's first-come-first-served operation lock for its whole
// duration, so calls from several threads run whole and in arrival order. A failure inside an
// operation clears the clip (pending input, states and counters) before it is thrown.
class ClarentStream {
 public:
  // Checks the model contract: "mic" and "ref" multi-array inputs of the same shape holding
  // `samplesPerCall` elements, at least one "in_<name>" state input, each with an "out_<name>"
  // output. Throws ClarentError::modelLoadingFailed otherwise.
  ClarentStream(std::shared_ptr<coreml::MLModel> model, std::int64_t samplesPerCall);
  ClarentStream(const ClarentStream&) = delete;
  ClarentStream& operator=(const ClarentStream&) = delete;

  std::int64_t samplesPerCall() const { return samplesPerCall_; }
  std::int64_t stateCount() const { return static_cast<std::int64_t>(stateNames_.size()); }

  // The enhanced samples that became available, possibly none. ClarentError::lengthMismatch
  // for lists of different lengths (nothing changes then).
  std::vector<float> enhance(std::span<const float> mic, std::span<const float> reference,
                             const platform::CancellationToken& cancel = {});
  // The rest of the clip, which ends.
  std::vector<float> flush(const platform::CancellationToken& cancel = {});
  // Discards the clip.
  void reset(const platform::CancellationToken& cancel = {});

  // Diagnostics: model calls made so far, and operations queued for the lock.
  std::int64_t modelCalls() const { return modelCalls_.load(); }
  std::int64_t waitingOperations() const { return lock_.waiting(); }
  // Called (under the operation lock) right before every model call.
  void setBeforeCallHookForTesting(std::function<void()> hook) { beforeCall_ = std::move(hook); }

 private:
  using StateMap = std::map<std::string, coreml::MLMultiArrayPtr>;

  std::vector<float> enhanceExclusive(std::span<const float> mic, std::span<const float> reference,
                                      const platform::CancellationToken& cancel);
  std::vector<float> flushExclusive(const platform::CancellationToken& cancel);
  std::vector<float> emit(std::vector<float> out);
  std::vector<float> runCall(const float* mic, const float* reference, const platform::CancellationToken& cancel);
  void clearClip();
  StateMap zeroStates() const;

  std::shared_ptr<coreml::MLModel> model_;
  std::int64_t samplesPerCall_;
  coreml::MLMultiArrayPtr micInput_;
  coreml::MLMultiArrayPtr refInput_;
  std::vector<std::string> stateNames_;
  std::map<std::string, std::vector<std::int64_t>> stateShapes_;
  StateMap states_;
  std::vector<float> pendingMic_;
  std::vector<float> pendingRef_;
  std::int64_t leadingSamplesToDrop_ = 256;
  std::int64_t samplesIn_ = 0;
  std::int64_t samplesOut_ = 0;
  ClarentOperationLock lock_;
  std::atomic<std::int64_t> modelCalls_{0};
  std::function<void()> beforeCall_;
};

}  // namespace sonveil
