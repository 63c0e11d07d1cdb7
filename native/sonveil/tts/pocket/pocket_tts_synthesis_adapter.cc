#include "sonveil/tts/pocket/pocket_tts_synthesis_adapter.h"

#include <utility>

namespace sonveil {

PocketTtsSynthesisAdapter::PocketTtsSynthesisAdapter(std::shared_ptr<PocketTtsManager> manager)
    : manager_(std::move(manager)) {}

bool PocketTtsSynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void PocketTtsSynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize(cancel);
}

SynthesisOutput PocketTtsSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                        const platform::CancellationToken& cancel) {
  auto result = manager_->synthesizeDetailed(request.text, request.voice, PocketTtsManager::kDefaultTemperature,
                                             /*deEss=*/false, PocketTtsManager::kDefaultMaxTokens, cancel);
  return {std::move(result.samples), PocketTtsConstants::audioSampleRate};
}

}  // namespace sonveil
