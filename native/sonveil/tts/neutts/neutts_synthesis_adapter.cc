#include "sonveil/tts/neutts/neutts_synthesis_adapter.h"

#include <string>
#include <utility>

namespace sonveil {
namespace {

std::shared_ptr<NeuTtsManager> neuTtsManagerFor(const SpeechSynthesizerConfig& config) {
  config.checkedVariant("NeuTTS", {});
  return std::make_shared<NeuTtsManager>();
}

}  // namespace

NeuTtsSynthesisAdapter::NeuTtsSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : NeuTtsSynthesisAdapter(neuTtsManagerFor(config)) {}

NeuTtsSynthesisAdapter::NeuTtsSynthesisAdapter(std::shared_ptr<NeuTtsManager> manager) : manager_(std::move(manager)) {}

bool NeuTtsSynthesisAdapter::isReady() const { return manager_->models().has_value(); }

void NeuTtsSynthesisAdapter::doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  manager_->initialize(progress, cancel);
}

SynthesisOutput NeuTtsSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                     const platform::CancellationToken& cancel) {
  const std::string speaker = request.voice.value_or(std::string(NeuTtsConstants::defaultSpeaker));
  auto audio = manager_->synthesize(request.text, speaker, NeuTtsConstants::defaultEmotion,
                                    NeuTtsConstants::temperature, NeuTtsConstants::topK, /*seed=*/0, cancel);
  return {std::move(audio.samples), static_cast<int>(audio.sampleRate)};
}

}  // namespace sonveil
