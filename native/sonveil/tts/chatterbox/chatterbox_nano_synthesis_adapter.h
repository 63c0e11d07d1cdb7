#pragma once

#include <memory>

#include "sonveil/tts/chatterbox/chatterbox_nano_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Chatterbox Nano behind the engine-neutral interface: the text with the recommended sampling
// settings and seed 0. The engine has one voice, one language and its own pace, so a request's
// voice, speed and language are ignored.
class ChatterboxNanoSynthesisAdapter final : public SpeechSynthesizer {
 public:
  explicit ChatterboxNanoSynthesisAdapter(std::shared_ptr<ChatterboxNanoManager> manager);

  TtsBackend backend() const override { return TtsBackend::chatterboxNano; }
  bool isReady() const override;
  const std::shared_ptr<ChatterboxNanoManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<ChatterboxNanoManager> manager_;
};

}  // namespace sonveil
