#pragma once

#include <exception>
#include <memory>
#include <mutex>

#include "platform/concurrency/channel.h"

namespace sonveil {

// Publishes the progress of long transcriptions as a stream of fractions in [0, 1]: each
// session is one stream that starts with 0.0 and ends with 1.0 and the end of the stream, or
// with the transcription's error. Operations run one at a time under the emitter's own lock,
// so reports never wait for the recognizer.
class ProgressEmitter {
 public:
  // The consumer side; the stream buffers without bound.
  using Stream = std::shared_ptr<platform::Channel<double>>;

  // The open session's stream, or a new session's.
  Stream ensureSession();
  // Sends the fraction clamped to [0, 1] while a session is active.
  void report(double progress);
  // Sends 1.0 and ends an active session; nothing without one.
  void finishSession();
  // Ends the session's stream with the error, active or not.
  void failSession(std::exception_ptr error);

 private:
  Stream startSessionLocked();

  std::mutex mutex_;
  Stream continuation_;  // producer side: the same channel as the stored stream
  Stream streamStorage_;
  bool isActive_ = false;
};

}  // namespace sonveil
