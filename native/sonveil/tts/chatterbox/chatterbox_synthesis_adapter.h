#pragma once

#include <memory>

#include "sonveil/tts/chatterbox/chatterbox_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Multilingual Chatterbox behind the engine-neutral interface: the language is one of the engine's
// codes (default "en"); sampling uses the recommended settings and seed 0. The engine speaks with
// its one default voice at its own pace, so a request's voice and speed are ignored. It keeps its
// models under the default cache root, whatever the configuration says.
class ChatterboxSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or any variant (Chatterbox has none);
  // loads nothing.
  explicit ChatterboxSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit ChatterboxSynthesisAdapter(std::shared_ptr<ChatterboxManager> manager);

  std::string_view engineName() const override { return "chatterbox"; }
  TtsBackend backend() const override { return TtsBackend::chatterbox; }
  bool isReady() const override;
  int sampleRate() const override { return static_cast<int>(ChatterboxConstants::sampleRate); }
  const std::shared_ptr<ChatterboxManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<ChatterboxManager> manager_;
};

}  // namespace sonveil
