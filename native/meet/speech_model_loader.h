#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "meet/speech_model.h"

namespace orvik::meet {

// The one-time load of a recording's speech model, run on a thread of its own. It can be
// abandoned: its awaiters then go on at once without a model while the load (a download may
// take minutes) finishes unseen in the background.
class SpeechModelLoader {
 public:
  static std::shared_ptr<SpeechModelLoader> start(std::function<std::shared_ptr<sonveil::VoiceActivityDetector>()> load);

  // What the runners await.
  SpeechModelLoad load() const { return future_; }
  // Settles a load still running as cancelled. Safe to call more than once.
  void abandon();
  // Waits for the load; the description of its error, none when it loaded or was abandoned.
  std::optional<std::string> failure() const;

 private:
  struct Shared;
  explicit SpeechModelLoader(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
  SpeechModelLoad future_;
};

}  // namespace orvik::meet
