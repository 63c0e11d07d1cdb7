#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/tts_types.h"

namespace sonveil {

// What every engine understands. Anything an engine cannot use is ignored rather than refused, so
// one request can be sent to any engine; knobs only one engine has stay on its manager.
struct SynthesisRequest {
  std::string text = {};
  // A voice the engine knows by name (a preset, a voice pack, a style; for the engines that clone a
  // recording, the recording's path). None: the engine's default voice.
  std::optional<std::string> voice = std::nullopt;
  // Speaking rate, 1 being the engine's normal pace. None: the engine's own default.
  std::optional<float> speed = std::nullopt;
  // Language code for the engines that take one per call. None: the engine's default language.
  std::optional<std::string> language = std::nullopt;
};

// Mono samples as the engine produced them (no normalization, no WAV framing).
struct SynthesisOutput {
  std::vector<float> samples = {};
  int sampleRate = 0;
};

// One synthesis engine seen from a caller that does not care which one it is. Engines are handed
// out as std::shared_ptr to this type. Implementations wrap the engine's manager and inherit its
// threading rules: every call may come from any thread and blocks until done.
class SpeechSynthesizer {
 public:
  virtual ~SpeechSynthesizer() = default;

  virtual TtsBackend backend() const = 0;
  // True once the models are loaded.
  virtual bool isReady() const = 0;

  // Fetches and loads the models unless already loaded; engines that report no progress never call
  // `progress`.
  void initialize(const ProgressHandler& progress = nullptr,
                  const platform::CancellationToken& cancel = platform::CancellationToken()) {
    doInitialize(progress, cancel);
  }
  // Some engines load on first use, others refuse before initialize(); failures are the engine's
  // own errors (not initialized, text too long, unknown voice ...).
  SynthesisOutput synthesize(const SynthesisRequest& request,
                             const platform::CancellationToken& cancel = platform::CancellationToken()) {
    return doSynthesize(request, cancel);
  }

 private:
  // The defaults live on the public calls only, so they hold whatever type the caller sees.
  virtual void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) = 0;
  virtual SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) = 0;
};

}  // namespace sonveil
