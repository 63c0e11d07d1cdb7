#include "sonveil/tts/chatterbox/chatterbox_nano_synthesis_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"

namespace sonveil {
namespace {

std::shared_ptr<ChatterboxNanoManager> nanoManagerFor(const SpeechSynthesizerConfig& config) {
  config.validate();
  return std::make_shared<ChatterboxNanoManager>(settingCase<ChatterboxNanoOutputCapacity>(
      "Chatterbox Nano", "variant", config.variant, ChatterboxNanoOutputCapacity::standard));
}

}  // namespace

ChatterboxNanoSynthesisAdapter::ChatterboxNanoSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : ChatterboxNanoSynthesisAdapter(nanoManagerFor(config)) {}

ChatterboxNanoSynthesisAdapter::ChatterboxNanoSynthesisAdapter(std::shared_ptr<ChatterboxNanoManager> manager)
    : manager_(std::move(manager)) {}

bool ChatterboxNanoSynthesisAdapter::isReady() const { return manager_->models().has_value(); }

void ChatterboxNanoSynthesisAdapter::doInitialize(const ProgressHandler& progress,
                                                  const platform::CancellationToken& cancel) {
  manager_->initialize(progress, cancel);
}

SynthesisOutput ChatterboxNanoSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                             const platform::CancellationToken& cancel) {
  auto audio = manager_->synthesize(request.text, ChatterboxNanoConstants::temperature, ChatterboxNanoConstants::topK,
                                    ChatterboxNanoConstants::topP, ChatterboxNanoConstants::repetitionPenalty,
                                    /*seed=*/0, cancel);
  return {std::move(audio.samples), static_cast<int>(audio.sampleRate)};
}

}  // namespace sonveil
