#pragma once

#include <memory>

#include "sonveil/tts/moravin/moravin_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Moravin behind the engine-neutral interface (variant "nano" by default, or "micro"): English text
// through the manager's front end with noise seed 0, so equal requests give equal audio. The engine
// has one voice and takes its speed at construction, so a request's voice, speed and language are
// ignored; initialize() reports no progress.
class MoravinSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or a variant Moravin has not; loads
  // nothing.
  explicit MoravinSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit MoravinSynthesisAdapter(std::shared_ptr<MoravinManager> manager);

  std::string_view engineName() const override { return "moravin"; }
  TtsBackend backend() const override { return TtsBackend::moravin; }
  bool isReady() const override;
  int sampleRate() const override { return MoravinManager::sampleRate; }
  const std::shared_ptr<MoravinManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<MoravinManager> manager_;
};

}  // namespace sonveil
