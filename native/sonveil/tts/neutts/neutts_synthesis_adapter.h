#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sonveil/tts/neutts/neutts_constants.h"
#include "sonveil/tts/neutts/neutts_manager.h"
#include "sonveil/tts/synthesis/speech_synthesizer.h"

namespace sonveil {

// NeuTTS behind the engine-neutral interface: the voice names a speaker preset (default the first
// one), spoken with the neutral emotion, the recommended temperature and top-k and seed 0. The
// model sets its own pace and language, so a request's speed and language are ignored. It keeps its
// models under the default cache root, whatever the configuration says.
class NeuTtsSynthesisAdapter final : public SpeechSynthesizer {
 public:
  // Throws std::invalid_argument for a setting out of range or any variant (NeuTTS has none); loads
  // nothing.
  explicit NeuTtsSynthesisAdapter(const SpeechSynthesizerConfig& config = {});
  explicit NeuTtsSynthesisAdapter(std::shared_ptr<NeuTtsManager> manager);

  std::string_view engineName() const override { return "neutts"; }
  TtsBackend backend() const override { return TtsBackend::neuTts; }
  bool isReady() const override;
  int sampleRate() const override { return static_cast<int>(NeuTtsConstants::sampleRate); }
  std::vector<std::string> voices() const override {
    return {NeuTtsConstants::speakers.begin(), NeuTtsConstants::speakers.end()};
  }
  const std::shared_ptr<NeuTtsManager>& manager() const { return manager_; }

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  SynthesisOutput doSynthesize(const SynthesisRequest& request, const platform::CancellationToken& cancel) override;

  const std::shared_ptr<NeuTtsManager> manager_;
};

}  // namespace sonveil
