#include "sonveil/asr/parakeet/progress_emitter.h"

#include <algorithm>

namespace sonveil {

ProgressEmitter::Stream ProgressEmitter::ensureSession() {
  std::lock_guard lock(mutex_);
  if (streamStorage_) return streamStorage_;
  return startSessionLocked();
}

ProgressEmitter::Stream ProgressEmitter::startSessionLocked() {
  if (streamStorage_) return streamStorage_;
  auto channel = std::make_shared<platform::Channel<double>>();
  streamStorage_ = channel;
  continuation_ = channel;
  isActive_ = true;
  channel->send(0.0);
  return channel;
}

void ProgressEmitter::report(double progress) {
  std::lock_guard lock(mutex_);
  if (!isActive_ || !continuation_) return;
  continuation_->send(std::min(std::max(progress, 0.0), 1.0));
}

void ProgressEmitter::finishSession() {
  std::lock_guard lock(mutex_);
  if (!isActive_) return;
  if (continuation_) {
    continuation_->send(1.0);
    continuation_->close();
  }
  continuation_.reset();
  streamStorage_.reset();
  isActive_ = false;
}

void ProgressEmitter::failSession(std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  if (continuation_) continuation_->close(error);
  continuation_.reset();
  streamStorage_.reset();
  isActive_ = false;
}

}  // namespace sonveil
