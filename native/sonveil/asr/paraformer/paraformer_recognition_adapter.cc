#include "sonveil/asr/paraformer/paraformer_recognition_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

ParaformerPrecision precisionOf(const SpeechRecognizerConfig& config) {
  config.validate();
  return settingCase<ParaformerPrecision>("Paraformer", "variant", config.variant, ParaformerPrecision::fp16);
}

}  // namespace

ParaformerRecognitionAdapter::ParaformerRecognitionAdapter(SpeechRecognizerConfig config)
    : config_(std::move(config)), precision_(precisionOf(config_)) {}

bool ParaformerRecognitionAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return manager_ != nullptr;
}

void ParaformerRecognitionAdapter::doInitialize(const ProgressHandler& progress,
                                                const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  auto manager = std::make_shared<ParaformerManager>(config_.modelDirectory
                                                         ? ParaformerModels::load(*config_.modelDirectory, precision_)
                                                         : ParaformerModels::downloadAndLoad(precision_, progress, cancel));
  std::lock_guard lock(mutex_);
  manager_ = std::move(manager);
}

RecognitionResult ParaformerRecognitionAdapter::doRecognize(std::span<const float> samples,
                                                            const platform::CancellationToken& cancel) {
  std::shared_ptr<ParaformerManager> manager;
  {
    std::lock_guard lock(mutex_);
    manager = manager_;
  }
  if (!manager) throw ASRError::notInitialized();
  cancel.checkCancelled();
  RecognitionResult out{.text = manager->transcribe(samples)};
  if (config_.timings) {
    cancel.checkCancelled();
    for (const auto& s : manager->transcribeWithTimestamps(samples)) out.words.push_back({s.text, s.startTime, s.endTime});
  }
  return out;
}

}  // namespace sonveil
