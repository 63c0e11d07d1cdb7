#include "sonveil/asr/streaming/streaming_model_source.h"

#include "sonveil/hub/download_config.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"

namespace sonveil {

void StreamingModelSource::load(const std::optional<std::filesystem::path>& to, const ProgressHandler& progressHandler,
                                const platform::CancellationToken& cancel,
                                const std::function<void(const std::filesystem::path& folder)>& load) const {
  const std::filesystem::path root = to ? *to : defaultRoot();
  const std::filesystem::path folder = root / repo.folderName();
  ModelLoader::loadWithRecovery(repo, root, required, variant, DownloadConfig::defaultConfig(), progressHandler,
                                [&] { load(folder); }, cancel);
}

coreml::MLModelConfiguration streamingConfigurationOrDefault(std::optional<coreml::MLModelConfiguration> configuration) {
  return configuration ? std::move(*configuration)
                       : MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits::cpuAndNeuralEngine);
}

}  // namespace sonveil
