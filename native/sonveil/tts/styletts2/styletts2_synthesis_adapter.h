#pragma once

#include <memory>

#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "sonveil/tts/styletts2/styletts2_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// StyleTTS2 behind the engine-neutral interface. The engine has no named voices: the voice is the
// path of the reference recording whose style is spoken, and a request without one is refused
// (unsupportedReferenceAudio). The style weights are the recommended ones and the noise seed is 0,
// so equal requests give equal audio. English only and no speed control: a request's language and
// speed are ignored; initialize() reports no progress.
class StyleTTS2SynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or any variant (StyleTTS2 has none);
  // loads nothing.
  explicit StyleTTS2SynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit StyleTTS2SynthesisAdapter(std::shared_ptr<StyleTTS2Manager> manager);

  std::string_view engineName() const override { return "styletts2"; }
  TtsBackend backend() const override { return TtsBackend::styletts2; }
  bool isReady() const override;
  int sampleRate() const override { return StyleTTS2Constants::sampleRate; }
  const std::shared_ptr<StyleTTS2Manager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<StyleTTS2Manager> manager_;
};

}  // namespace sonveil
