#include "sonveil/asr/sensevoice/sense_voice_recognition_adapter.h"

#include <utility>

#include "sonveil/runtime/setting_case.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

SenseVoiceEncoderPrecision precisionOf(const SpeechRecognizerConfig& config) {
  config.validate();
  return settingCase<SenseVoiceEncoderPrecision>("SenseVoice", "variant", config.variant,
                                                 SenseVoiceEncoderPrecision::fp16);
}

}  // namespace

SenseVoiceRecognitionAdapter::SenseVoiceRecognitionAdapter(SpeechRecognizerConfig config)
    : config_(std::move(config)), precision_(precisionOf(config_)) {}

bool SenseVoiceRecognitionAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return manager_ != nullptr;
}

void SenseVoiceRecognitionAdapter::doInitialize(const ProgressHandler& progress,
                                                const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  std::shared_ptr<SenseVoiceManager> manager;
  if (config_.modelDirectory) {
    manager = std::make_shared<SenseVoiceManager>(SenseVoiceModels::load(*config_.modelDirectory, precision_),
                                                  SenseVoiceConfig::defaultLanguage, SenseVoiceConfig::defaultTextNorm);
  } else {
    manager = SenseVoiceManager::load(precision_, progress, cancel);
  }
  std::lock_guard lock(mutex_);
  manager_ = std::move(manager);
}

RecognitionResult SenseVoiceRecognitionAdapter::doRecognize(std::span<const float> samples,
                                                            const platform::CancellationToken& cancel) {
  std::shared_ptr<SenseVoiceManager> manager;
  {
    std::lock_guard lock(mutex_);
    manager = manager_;
  }
  if (!manager) throw ASRError::notInitialized();
  cancel.checkCancelled();
  SenseVoiceTranscription transcription = manager->transcribeDetailed(samples);
  return {.text = std::move(transcription.text), .language = std::move(transcription.language)};
}

}  // namespace sonveil
