#include "sonveil/tts/moravin/moravin_synthesis_adapter.h"

#include <utility>

namespace sonveil {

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
