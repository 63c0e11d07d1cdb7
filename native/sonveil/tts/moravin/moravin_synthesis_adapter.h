#pragma once

#include <memory>

#include "sonveil/tts/moravin/moravin_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Moravin behind the engine-neutral interface: English text through the manager's front end with
// noise seed 0, so equal requests give equal audio. The engine has one voice and takes its speed at
// construction, so a request's voice, speed and language are ignored; initialize() reports no
// progress.
class MoravinSynthesisAdapter final : public SpeechSynthesizer {
 public:
  explicit MoravinSynthesisAdapter(std::shared_ptr<MoravinManager> manager);

  TtsBackend backend() const override { return TtsBackend::moravin; }
  bool isReady() const override;
  const std::shared_ptr<MoravinManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<MoravinManager> manager_;
};

}  // namespace sonveil
