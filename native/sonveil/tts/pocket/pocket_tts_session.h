#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/pocket_tts_frame_stream.h"

namespace sonveil {

namespace PocketTtsSynthesizer {
struct SessionCore;
}

// Incremental synthesis: texts are enqueued one by one (from any thread) and spoken in order
// by one generation thread, each as an utterance, in one continuous voice; frames come out of
// frames(). Destroying the session stops it (like cancel()), so a dropped session does not keep
// its thread and models alive.
class PocketTtsSession {
 public:
  ~PocketTtsSession();
  PocketTtsSession(const PocketTtsSession&) = delete;
  PocketTtsSession& operator=(const PocketTtsSession&) = delete;

  // The output; a single reader. Frames carry the utterance index.
  PocketTtsSynthesizer::FrameStream& frames() { return frames_; }
  // Never waits; texts after finish() or cancel() are dropped.
  void enqueue(std::string text);
  // Closes the input: what is queued is spoken, then frames() ends.
  void finish();
  // Stops after the frame in progress, closes the input and returns once generation ended.
  void cancel();
  // Hands the frame stream over; the session then no longer stops it when destroyed.
  PocketTtsSynthesizer::FrameStream detachFrames();

 private:
  friend struct PocketTtsSynthesizer::SessionCore;
  explicit PocketTtsSession(std::shared_ptr<PocketTtsSynthesizer::SessionCore> core);
  void start();

  std::shared_ptr<PocketTtsSynthesizer::SessionCore> core_;
  PocketTtsSynthesizer::FrameStream frames_;
  bool detached_ = false;
};

namespace PocketTtsSynthesizer {

// A session on the bound store (Context): the key-value-cache path, or the model-state path
// for the "ane-state" placement. A missing seed is drawn from the system.
std::unique_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voiceData, float temperature,
                                              std::optional<uint64_t> seed, PocketTtsLanguage language);
std::unique_ptr<PocketTtsSession> makeStateSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                   std::optional<uint64_t> seed, PocketTtsLanguage language,
                                                   int maxTokensPerChunk);

}  // namespace PocketTtsSynthesizer
}  // namespace sonveil
