#pragma once

#include <memory>

#include "sonveil/tts/pocket/pocket_tts_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// PocketTTS behind the engine-neutral interface: the voice names a voice of the language pack,
// sampled at the default temperature and token budget. The pack fixes the language and the model
// its pace, so a request's language and speed are ignored; initialize() reports no progress. Every
// call draws a fresh seed, as the manager's own synthesis does.
class PocketTtsSynthesisAdapter final : public SpeechSynthesizer {
 public:
  explicit PocketTtsSynthesisAdapter(std::shared_ptr<PocketTtsManager> manager);

  TtsBackend backend() const override { return TtsBackend::pocketTts; }
  bool isReady() const override;
  const std::shared_ptr<PocketTtsManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<PocketTtsManager> manager_;
};

}  // namespace sonveil
