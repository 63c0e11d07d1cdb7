#include "sonveil/tts/luxtts/luxtts_synthesis_adapter.h"

#include <utility>

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil {
namespace {

std::shared_ptr<LuxTtsManager> luxTtsManagerFor(const SpeechSynthesizerConfig& config) {
  std::string variant = config.checkedVariant(
      "LuxTTS", {std::string(ModelNames::LuxTts::gpuVariant), std::string(ModelNames::LuxTts::aneVariant)},
      ModelNames::LuxTts::defaultVariant());
  return std::make_shared<LuxTtsManager>(config.modelsFolder(), std::move(variant));
}

}  // namespace

LuxTtsSynthesisAdapter::LuxTtsSynthesisAdapter(const SpeechSynthesizerConfig& config,
                                               std::optional<LuxTtsVoicePrompt> prompt)
    : LuxTtsSynthesisAdapter(luxTtsManagerFor(config), std::move(prompt)) {}

LuxTtsSynthesisAdapter::LuxTtsSynthesisAdapter(std::shared_ptr<LuxTtsManager> manager,
                                               std::optional<LuxTtsVoicePrompt> prompt)
    : manager_(std::move(manager)), prompt_(std::move(prompt)) {}

bool LuxTtsSynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void LuxTtsSynthesisAdapter::setPrompt(LuxTtsVoicePrompt prompt) {
  std::lock_guard lock(mutex_);
  prompt_ = std::move(prompt);
}

void LuxTtsSynthesisAdapter::doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) {
  manager_->initialize(progress, cancel);
}

SynthesisOutput LuxTtsSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                     const platform::CancellationToken& cancel) {
  std::optional<LuxTtsVoicePrompt> prompt;
  {
    std::lock_guard lock(mutex_);
    prompt = prompt_;
  }
  if (!prompt) throw LuxTtsError::invalidPromptAudio("no prompt clip set for the voice to clone");
  auto result = manager_->synthesize(request.text, prompt->audio, prompt->transcript,
                                     request.speed.value_or(LuxTtsConstants::defaultSpeed),
                                     LuxTtsConstants::defaultSeed, LuxTtsConstants::spuriousPauseRetries, cancel);
  return {std::move(result.samples), static_cast<int>(result.sampleRate)};
}

}  // namespace sonveil
