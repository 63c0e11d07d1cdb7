#include "sonveil/tts/moravin/moravin_synthesis_adapter.h"

#include <utility>

namespace sonveil {
namespace {

std::shared_ptr<MoravinManager> moravinManagerFor(const SpeechSynthesizerConfig& config) {
  const auto variant = MoravinVariants::fromRawValue(config.checkedVariant(
      "Moravin", {MoravinVariants::rawValue(MoravinVariant::nano), MoravinVariants::rawValue(MoravinVariant::micro)},
      MoravinVariants::rawValue(MoravinVariant::nano)));
  return std::make_shared<MoravinManager>(*variant, config.modelsFolder(), coreml::MLComputeUnits::cpuAndNeuralEngine,
                                          MoravinConstants::defaultNoiseScale, MoravinConstants::defaultSpeed);
}

}  // namespace

MoravinSynthesisAdapter::MoravinSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : MoravinSynthesisAdapter(moravinManagerFor(config)) {}

MoravinSynthesisAdapter::MoravinSynthesisAdapter(std::shared_ptr<MoravinManager> manager)
    : manager_(std::move(manager)) {}

bool MoravinSynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void MoravinSynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize(cancel);
}

SynthesisOutput MoravinSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                      const platform::CancellationToken& cancel) {
  return {manager_->synthesize(request.text, /*noiseSeed=*/0, cancel), MoravinManager::sampleRate};
}

}  // namespace sonveil
