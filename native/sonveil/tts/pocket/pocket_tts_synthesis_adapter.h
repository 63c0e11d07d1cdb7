#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sonveil/tts/pocket/pocket_tts_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// PocketTTS behind the engine-neutral interface: the voice names a voice of the language pack (the
// variant: "english" by default, "german", "french_24l" ... as PocketTtsLanguage names them),
// sampled at the default temperature and token budget. The pack fixes the language and the model
// its pace, so a request's language and speed are ignored; initialize() reports no progress. Every
// call and every stream draws a fresh seed, as the manager's own synthesis does. A stream is one of
// the manager's sessions: each appended text is one utterance in one continuous voice, in 80 ms
// pieces.
class PocketTtsSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or a language pack PocketTTS has not;
  // loads nothing.
  explicit PocketTtsSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit PocketTtsSynthesisAdapter(std::shared_ptr<PocketTtsManager> manager);

  std::string_view engineName() const override { return "pocket"; }
  TtsBackend backend() const override { return TtsBackend::pocketTts; }
  bool isReady() const override;
  int sampleRate() const override { return PocketTtsConstants::audioSampleRate; }
  // The voice every language pack ships; any other voice of the pack is fetched by its name.
  std::vector<std::string> voices() const override { return {std::string(PocketTtsConstants::defaultVoice)}; }
  bool supportsStreaming() const override { return true; }
  const std::shared_ptr<PocketTtsManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;
  std::unique_ptr<SynthesisStream> doOpenStream(const SynthesisRequest& request,
                                                const platform::CancellationToken& cancel) override;

  const std::shared_ptr<PocketTtsManager> manager_;
};

}  // namespace sonveil
