#include "sonveil/tts/kokoro/manager/devezi_rir_synthesis_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"

namespace sonveil {
namespace {

std::shared_ptr<DeveziRirManager> kokoroManagerFor(const SpeechSynthesizerConfig& config) {
  config.validate();
  const auto variant = settingCase<DeveziRirVariant>("Kokoro", "variant", config.variant, DeveziRirVariant::english);
  return std::make_shared<DeveziRirManager>(variant, std::nullopt, config.modelsFolder());
}

}  // namespace

DeveziRirSynthesisAdapter::DeveziRirSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : DeveziRirSynthesisAdapter(kokoroManagerFor(config)) {}

DeveziRirSynthesisAdapter::DeveziRirSynthesisAdapter(std::shared_ptr<DeveziRirManager> manager)
    : manager_(std::move(manager)) {}

bool DeveziRirSynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void DeveziRirSynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize({}, cancel);
}

SynthesisOutput DeveziRirSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                        const platform::CancellationToken& cancel) {
  auto result = manager_->synthesizeDetailed(request.text, request.voice, request.speed.value_or(1.0f), cancel);
  return {std::move(result.samples), static_cast<int>(result.sampleRate)};
}

}  // namespace sonveil
