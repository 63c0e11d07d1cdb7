#include "sonveil/hub/ml_model_configuration_utils.h"

#include "platform/base/paths.h"

namespace sonveil {

std::filesystem::path MLModelConfigurationUtils::defaultModelsDirectory(std::optional<Repo> repo) {
  std::filesystem::path root = platform::applicationSupportDirectory() / "Sonveil" / "Models";
  return repo ? root / repo->folderName() : root;
}

coreml::MLModelConfiguration MLModelConfigurationUtils::defaultConfiguration(coreml::MLComputeUnits computeUnits) {
  coreml::MLModelConfiguration configuration;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  configuration.computeUnits = computeUnits;
  return configuration;
}

}  // namespace sonveil
