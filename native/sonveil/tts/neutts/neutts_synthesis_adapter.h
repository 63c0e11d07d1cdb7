#pragma once

#include <memory>

#include "sonveil/tts/neutts/neutts_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// NeuTTS behind the engine-neutral interface: the voice names a speaker preset (default the first
// one), spoken with the neutral emotion, the recommended temperature and top-k and seed 0. The
// model sets its own pace and language, so a request's speed and language are ignored.
class NeuTtsSynthesisAdapter final : public SpeechSynthesizer {
 public:
  explicit NeuTtsSynthesisAdapter(std::shared_ptr<NeuTtsManager> manager);

  TtsBackend backend() const override { return TtsBackend::neuTts; }
  bool isReady() const override;
  const std::shared_ptr<NeuTtsManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<NeuTtsManager> manager_;
};

}  // namespace sonveil
