#pragma once

#include <memory>

#include "sonveil/tts/chatterbox/chatterbox_nano_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// Chatterbox Nano behind the engine-neutral interface (the variant is the output capacity,
// "standard" by default or "extended"): the text with the recommended sampling settings and seed 0.
// The engine has one voice, one language and its own pace, so a request's voice, speed and language
// are ignored. It keeps its models under the default cache root, whatever the configuration says.
class ChatterboxNanoSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or a variant Chatterbox Nano has not;
  // loads nothing.
  explicit ChatterboxNanoSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit ChatterboxNanoSynthesisAdapter(std::shared_ptr<ChatterboxNanoManager> manager);

  std::string_view engineName() const override { return "chatterbox-nano"; }
  TtsBackend backend() const override { return TtsBackend::chatterboxNano; }
  bool isReady() const override;
  int sampleRate() const override { return static_cast<int>(ChatterboxNanoConstants::sampleRate); }
  const std::shared_ptr<ChatterboxNanoManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<ChatterboxNanoManager> manager_;
};

}  // namespace sonveil
