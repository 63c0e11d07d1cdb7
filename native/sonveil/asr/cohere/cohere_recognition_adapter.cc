#include "sonveil/asr/cohere/cohere_recognition_adapter.h"

#include <string>
#include <utility>
#include <vector>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/runtime/setting_case.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {
namespace {

using Variant = CoherePipeline::DecoderVariant;

Variant variantOf(const SpeechRecognizerConfig& config) {
  config.validate();
  if (!config.variant) return Variant::v2;
  std::vector<std::string> known;
  for (Variant variant : Variant::allCases()) {
    if (variant.caseName() == *config.variant) return variant;
    known.emplace_back(variant.caseName());
  }
  throw unknownSetting("Cohere", "variant", *config.variant, known);
}

}  // namespace

CohereRecognitionAdapter::CohereRecognitionAdapter(SpeechRecognizerConfig config)
    : config_(std::move(config)),
      variant_(variantOf(config_)),
      language_(settingCase<CohereAsrConfig::Language>("Cohere", "language", config_.language,
                                                       CohereAsrConfig::Language::english)),
      pipeline_(std::make_shared<const CohereMelSpectrogram>(frontEnd())) {}

CohereMelSpectrogram::Config CohereRecognitionAdapter::frontEnd() {
  using Mel = CohereAsrConfig::MelSpec;
  return {CohereAsrConfig::sampleRate, 400, Mel::hopLength, Mel::nMels, Mel::fMin, Mel::fMax, Mel::preemphasis,
          2.0f, 5.9604645e-8f, 1e-5f};
}

bool CohereRecognitionAdapter::isReady() const {
  std::lock_guard lock(mutex_);
  return models_.has_value();
}

void CohereRecognitionAdapter::doInitialize(const ProgressHandler& progress,
                                            const platform::CancellationToken& cancel) {
  if (isReady()) return;
  cancel.checkCancelled();
  std::filesystem::path folder;
  if (config_.modelDirectory) {
    folder = *config_.modelDirectory;
  } else {
    const auto& required = variant_ == Variant::v2 ? ModelNames::CohereTranscribe::requiredModels()
                                                   : ModelNames::CohereTranscribe::requiredModelsLegacy();
    folder = ModelLoader::ensureFolder({.repo = Repo::cohereTranscribeCoreml,
                                        .root = MLModelConfigurationUtils::defaultModelsDirectory(),
                                        .requiredFiles = required},
                                       AppLogger("CoherePipeline"), progress, cancel);
  }
  auto models = CoherePipeline::loadModels(folder, folder, folder, variant_, coreml::MLComputeUnits::cpuAndNeuralEngine);
  std::lock_guard lock(mutex_);
  models_ = std::move(models);
}

RecognitionResult CohereRecognitionAdapter::doRecognize(std::span<const float> samples,
                                                        const platform::CancellationToken& cancel) {
  std::optional<CoherePipeline::LoadedModels> models;
  {
    std::lock_guard lock(mutex_);
    models = models_;
  }
  if (!models) throw ASRError::notInitialized();
  auto result = pipeline_.transcribeLong(samples, *models, language_, maxNewTokens, 1.0f, 0, cancel);
  return {.text = std::move(result.text), .language = std::string(language_.rawValue())};
}

}  // namespace sonveil
