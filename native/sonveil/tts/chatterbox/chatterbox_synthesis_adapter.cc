#include "sonveil/tts/chatterbox/chatterbox_synthesis_adapter.h"

#include <string>
#include <utility>

namespace sonveil {
namespace {

std::shared_ptr<ChatterboxManager> chatterboxManagerFor(const SpeechSynthesizerConfig& config) {
  config.checkedVariant("Chatterbox", {});
  return std::make_shared<ChatterboxManager>();
}

}  // namespace

ChatterboxSynthesisAdapter::ChatterboxSynthesisAdapter(const SpeechSynthesizerConfig& config)
    : ChatterboxSynthesisAdapter(chatterboxManagerFor(config)) {}

ChatterboxSynthesisAdapter::ChatterboxSynthesisAdapter(std::shared_ptr<ChatterboxManager> manager)
    : manager_(std::move(manager)) {}

bool ChatterboxSynthesisAdapter::isReady() const { return manager_->models().has_value(); }

void ChatterboxSynthesisAdapter::doInitialize(const ProgressHandler& progress,
                                              const platform::CancellationToken& cancel) {
  manager_->initialize(progress, cancel);
}

SynthesisOutput ChatterboxSynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                         const platform::CancellationToken& cancel) {
  const std::string language = request.language.value_or(std::string(ChatterboxConstants::defaultLanguage));
  auto audio = manager_->synthesize(request.text, language, ChatterboxConstants::cfgWeight,
                                    ChatterboxConstants::temperature, ChatterboxConstants::repetitionPenalty,
                                    ChatterboxConstants::minP, ChatterboxConstants::topP, /*seed=*/0, cancel);
  return {std::move(audio.samples), static_cast<int>(audio.sampleRate)};
}

}  // namespace sonveil
