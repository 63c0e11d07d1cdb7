#pragma once

#include <memory>

#include "sonveil/tts/synthesis/speech_synthesizer.h"
#include "sonveil/tts/varnel/varnel_manager.h"

namespace sonveil {

// Varnel behind the engine-neutral interface (variant "int8" by default, or "fp32"): English text
// through the manager's text path at the requested speed (default 1) with noise seed 0, so equal
// requests give equal audio. The engine has one voice and speaks English only: a request's voice
// and language are ignored; initialize() reports no progress.
class VarnelSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or a variant Varnel has not; loads
  // nothing.
  explicit VarnelSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit VarnelSynthesisAdapter(std::shared_ptr<VarnelManager> manager);

  std::string_view engineName() const override { return "varnel"; }
  TtsBackend backend() const override { return TtsBackend::varnel; }
  bool isReady() const override;
  int sampleRate() const override { return static_cast<int>(VarnelManager::sampleRate); }
  const std::shared_ptr<VarnelManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<VarnelManager> manager_;
};

}  // namespace sonveil
