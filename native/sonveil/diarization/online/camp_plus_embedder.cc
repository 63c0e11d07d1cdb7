#include "sonveil/diarization/online/camp_plus_embedder.h"

#include <cmath>
#include <cstring>
#include <system_error>

#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

const AppLogger& campPlusLogger() {
  static const AppLogger instance("CampPlusModels");
  return instance;
}

std::shared_ptr<coreml::MLModel> openModel(const std::string& name, const std::filesystem::path& folder,
                                           coreml::MLComputeUnits units) {
  auto model = ModelLoader::openCompiledOrPackage(folder, name, ModelLoader::configuration(units));
  if (!model) throw ASRError::processingFailed("CAM++ model not found: " + name);
  return model;
}

}  // namespace

std::filesystem::path CampPlusModels::defaultFolder() {
  return MLModelConfigurationUtils::defaultModelsDirectory(Repo::campPlus);
}

bool CampPlusModels::modelsExist(const std::filesystem::path& folder) {
  return ModelCache::incompleteFiles(folder, {std::string(ModelNames::CampPlus::preprocessorFile),
                                              std::string(ModelNames::CampPlus::modelFile)})
      .empty();
}

std::filesystem::path CampPlusModels::download(bool force, const ProgressHandler& progressHandler) {
  if (force) {
    std::error_code ignored;  // whatever is left is completed by the download
    std::filesystem::remove_all(defaultFolder(), ignored);
  }
  return ModelLoader::ensureFolder({.repo = Repo::campPlus,
                                    .root = MLModelConfigurationUtils::defaultModelsDirectory(),
                                    .requiredFiles = {std::string(ModelNames::CampPlus::preprocessorFile),
                                                      std::string(ModelNames::CampPlus::modelFile)},
                                    .foundMessage = "CAM++ models already present at: ",
                                    .downloadMessage = "Downloading CAM++ models from HuggingFace..."},
                                   campPlusLogger(), progressHandler);
}

CampPlusModels CampPlusModels::load(const std::filesystem::path& folder) {
  auto preprocessor =
      openModel(std::string(ModelNames::CampPlus::preprocessor), folder, coreml::MLComputeUnits::cpuOnly);
  auto model = openModel(std::string(ModelNames::CampPlus::model), folder, coreml::MLComputeUnits::cpuAndGPU);
  campPlusLogger().info("Loaded CAM++ speaker-embedding models");
  return {std::move(preprocessor), std::move(model)};
}

CampPlusModels CampPlusModels::downloadAndLoad(const ProgressHandler& progressHandler) {
  return load(download(false, progressHandler));
}

CampPlusEmbedder::CampPlusEmbedder(CampPlusModels models) : models_(std::move(models)) {}

std::unique_ptr<CampPlusEmbedder> CampPlusEmbedder::load(const ProgressHandler& progressHandler) {
  return std::make_unique<CampPlusEmbedder>(CampPlusModels::load(CampPlusModels::download(false, progressHandler)));
}

std::vector<float> CampPlusEmbedder::embed(std::span<const float> audio) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto waveform = coreml::MLMultiArray::make({1, static_cast<int64_t>(audio.size())}, coreml::DataType::Float32);
  float* samples = waveform->data<float>();
  for (std::size_t i = 0; i < audio.size(); ++i) samples[i] = audio[i] * 32768.0f;
  const auto preprocessed =
      models_.preprocessor->prediction(coreml::MLDictionaryFeatureProvider({{"waveform", coreml::MLFeatureValue(waveform)}}));
  const coreml::MLMultiArrayPtr features = preprocessed->multiArray("features");
  if (!features) throw ASRError::processingFailed("CAM++ preprocessor produced no `features`");
  const auto result = models_.model->prediction(coreml::MLDictionaryFeatureProvider({{"feats", coreml::MLFeatureValue(features)}}));
  const coreml::MLMultiArrayPtr embedding = result->multiArray("embedding");
  if (!embedding) throw ASRError::processingFailed("CAM++ produced no `embedding`");

  std::vector<float> values = embedding->toFloatVector();
  float squares = 0;
  for (float v : values) squares += v * v;
  const float norm = std::sqrt(squares);
  const float divisor = norm <= 1e-9f ? 1e-9f : norm;
  for (float& v : values) v /= divisor;
  return values;
}

std::vector<float> CampPlusEmbedder::embed(const std::filesystem::path& audioURL) {
  const std::vector<float> samples = AudioConverter(AudioFormat::standard(16000.0)).resampleAudioFile(audioURL);
  return embed(samples);
}

float CampPlusEmbedder::cosine(std::span<const float> a, std::span<const float> b) {
  const std::size_t n = std::min(a.size(), b.size());
  float sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace sonveil
