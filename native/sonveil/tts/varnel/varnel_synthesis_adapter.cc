#include "sonveil/tts/varnel/varnel_synthesis_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"

namespace sonveil {
namespace {

std::shared_ptr<VarnelManager> varnelManagerFor(const SpeechSynthesizerConfig& config) {
  config.validate();
  const auto variant = settingCase<VarnelVariant>("Varnel", "variant", config.variant, VarnelVariant::int8);
  // The GPU is refused by this engine, so the default placement leaves it out.
  return std::make_shared<VarnelManager>(variant, config.modelsFolder(), coreml::MLComputeUnits::cpuAndNeuralEngine);
}

}  // namespace

VarnelSynthesisAdapter::VarnelSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : VarnelSynthesisAdapter(varnelManagerFor(config)) {}

VarnelSynthesisAdapter::VarnelSynthesisAdapter(std::shared_ptr<VarnelManager> manager) : manager_(std::move(manager)) {}

bool VarnelSynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void VarnelSynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize(cancel);
}

SynthesisOutput VarnelSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                     const platform::CancellationToken& cancel) {
  return {manager_->synthesizeText(request.text, request.speed.value_or(VarnelConstants::defaultSpeed),
                                   /*noiseSeed=*/0, cancel),
          static_cast<int>(VarnelManager::sampleRate)};
}

}  // namespace sonveil
