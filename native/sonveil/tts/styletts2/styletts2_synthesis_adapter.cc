#include "sonveil/tts/styletts2/styletts2_synthesis_adapter.h"

#include <utility>

#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil {
namespace {

std::shared_ptr<StyleTTS2Manager> styleTts2ManagerFor(const SpeechSynthesizerConfig& config) {
  config.checkedVariant("StyleTTS2", {});
  return std::make_shared<StyleTTS2Manager>(config.modelsFolder());
}

}  // namespace

StyleTTS2SynthesisAdapter::StyleTTS2SynthesisAdapter(const SpeechSynthesizerConfig& config)
    : StyleTTS2SynthesisAdapter(styleTts2ManagerFor(config)) {}

StyleTTS2SynthesisAdapter::StyleTTS2SynthesisAdapter(std::shared_ptr<StyleTTS2Manager> manager)
    : manager_(std::move(manager)) {}

bool StyleTTS2SynthesisAdapter::isReady() const { return manager_->isAvailable(); }

void StyleTTS2SynthesisAdapter::doInitialize(const ProgressHandler&, const platform::CancellationToken& cancel) {
  manager_->initialize(cancel);
}

SynthesisOutput StyleTTS2SynthesisAdapter::doSynthesize(const SynthesisRequest& request,
                                                        const platform::CancellationToken& cancel) {
  if (!request.voice) {
    throw StyleTTS2Error::unsupportedReferenceAudio("no reference recording given as the voice");
  }
  return {manager_->synthesize(request.text, *request.voice, StyleTTS2Constants::defaultAlpha,
                               StyleTTS2Constants::defaultBeta, /*noiseSeed=*/0, cancel),
          StyleTTS2Constants::sampleRate};
}

}  // namespace sonveil
