#include "sonveil/asr/canary/canary_recognition_adapter.h"

#include <utility>
#include <vector>

#include "sonveil/runtime/setting_case.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

CanaryPrecision precisionOf(const SpeechRecognizerConfig& config) {
  config.validate();
  return settingCase<CanaryPrecision>("Canary", "variant", config.variant, CanaryPrecision::int4);
}

}  // namespace

CanaryRecognitionAdapter::CanaryRecognitionAdapter(SpeechRecognizerConfig config)
    : config_(std::move(config)), precision_(precisionOf(config_)) {}

bool CanaryRecognitionAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return manager_ != nullptr;
}

void CanaryRecognitionAdapter::doInitialize(const ProgressHandler& progress,
                                            const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  std::shared_ptr<CanaryManager> manager;
  if (config_.modelDirectory) {
    const auto& prompt = CanaryConfig::promptEnTranscribePnc;
    manager = std::make_shared<CanaryManager>(CanaryModels::load(*config_.modelDirectory, precision_),
                                              std::vector<int32_t>(prompt.begin(), prompt.end()));
  } else {
    manager = CanaryManager::load(precision_, progress, cancel);
  }
  std::lock_guard lock(mutex_);
  manager_ = std::move(manager);
}

RecognitionResult CanaryRecognitionAdapter::doRecognize(std::span<const float> samples,
                                                        const platform::CancellationToken& cancel) {
  std::shared_ptr<CanaryManager> manager;
  {
    std::lock_guard lock(mutex_);
    manager = manager_;
  }
  if (!manager) throw ASRError::notInitialized();
  return {.text = manager->transcribe(samples, cancel)};
}

}  // namespace sonveil
