#include "sonveil/asr/parakeet/parakeet_recognition_adapter.h"

#include <string>
#include <utility>
#include <vector>

#include "sonveil/runtime/setting_case.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

AsrModelVersion versionOf(const SpeechRecognizerConfig& config) {
  config.validate();
  if (!config.variant) return AsrModelVersion::v3;
  std::vector<std::string> known;
  for (AsrModelVersion version : AsrModelVersion::allCases()) {
    if (version.caseName() == *config.variant) return version;
    known.emplace_back(version.caseName());
  }
  throw unknownSetting("Parakeet", "variant", *config.variant, known);
}

std::optional<Language> languageOf(const SpeechRecognizerConfig& config) {
  if (!config.language) return std::nullopt;
  return settingCase<Language>("Parakeet", "language", config.language, Language::english);
}

}  // namespace

ParakeetRecognitionAdapter::ParakeetRecognitionAdapter(SpeechRecognizerConfig config)
    : config_(std::move(config)),
      version_(versionOf(config_)),
      language_(languageOf(config_)) {}

bool ParakeetRecognitionAdapter::isReady() const {
  const auto manager = this->manager();
  return manager && manager->isAvailable();
}

std::shared_ptr<AsrManager> ParakeetRecognitionAdapter::manager() const {
  std::lock_guard lock(mutex_);
  return manager_;
}

void ParakeetRecognitionAdapter::doInitialize(const ProgressHandler& progress,
                                              const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  AsrModels models = config_.modelDirectory
                         ? AsrModels::loadLocal(*config_.modelDirectory, version_)
                         : AsrModels::downloadAndLoad(std::nullopt, std::nullopt, version_,
                                                      ParakeetEncoderPrecision::int8, std::nullopt, progress, cancel);
  auto manager = AsrManager::create(ASRConfig::defaultConfig(), std::move(models));
  std::lock_guard lock(mutex_);
  manager_ = std::move(manager);
}

RecognitionResult ParakeetRecognitionAdapter::doRecognize(std::span<const float> samples,
                                                          const platform::CancellationToken& cancel) {
  const auto manager = this->manager();
  if (!manager) throw ASRError::notInitialized();
  TdtDecoderState state = TdtDecoderState::make(manager->decoderLayerCount());
  const ASRResult result =
      manager->transcribe(std::vector<float>(samples.begin(), samples.end()), state, language_, cancel);
  RecognitionResult out{.text = result.text};
  if (config_.timings && result.tokenTimings) {
    for (const auto& t : *result.tokenTimings) out.tokens.push_back({t.token, t.startTime, t.endTime, t.confidence});
    for (const auto& w : buildWordTimings(*result.tokenTimings)) out.words.push_back({w.word, w.startTime, w.endTime});
  }
  if (config_.language) out.language = config_.language;
  return out;
}

}  // namespace sonveil
