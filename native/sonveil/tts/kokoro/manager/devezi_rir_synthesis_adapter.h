#pragma once

#include <memory>

#include "sonveil/tts/kokoro/manager/devezi_rir_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Kokoro behind the engine-neutral interface: the voice names a voice pack and the speed goes to
// the acoustic chain. The language is the manager's variant, so a request's language is ignored;
// initialize() preloads no voice and reports no progress.
class DeveziRirSynthesisAdapter final : public SpeechSynthesizer {
 public:
  explicit DeveziRirSynthesisAdapter(std::shared_ptr<DeveziRirManager> manager);

  TtsBackend backend() const override { return TtsBackend::deveziRir; }
  bool isReady() const override;
  const std::shared_ptr<DeveziRirManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<DeveziRirManager> manager_;
};

}  // namespace sonveil
