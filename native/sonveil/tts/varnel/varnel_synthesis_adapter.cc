#include "sonveil/tts/varnel/varnel_synthesis_adapter.h"

#include <utility>

namespace sonveil {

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
