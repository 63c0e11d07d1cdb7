#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sonveil/tts/kokoro/manager/devezi_rir_manager.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Kokoro behind the engine-neutral interface: the voice names a voice pack and the speed goes to
// the acoustic chain. The language is the manager's variant ("english" by default, "mandarin",
// "japanese", "spanish", "french"), so a request's language is ignored; initialize() preloads no
// voice and reports no progress.
class DeveziRirSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or a variant Kokoro has not; loads
  // nothing.
  explicit DeveziRirSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit DeveziRirSynthesisAdapter(std::shared_ptr<DeveziRirManager> manager);

  std::string_view engineName() const override { return "kokoro"; }
  TtsBackend backend() const override { return TtsBackend::deveziRir; }
  bool isReady() const override;
  int sampleRate() const override { return DeveziRirConstants::sampleRate; }
  // The variant's known voice packs.
  std::vector<std::string> voices() const override { return manager_->variant().knownVoices(); }
  const std::shared_ptr<DeveziRirManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<DeveziRirManager> manager_;
};

}  // namespace sonveil
