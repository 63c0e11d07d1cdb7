#include "sonveil/hub/ml_model_configuration_utils.h"

#include "platform/base/paths.h"

namespace sonveil::MLModelConfigurationUtils {

std::filesystem::path defaultModelsDirectory(const std::optional<Repo>& repo) {
  std::filesystem::path root = platform::applicationSupportDirectory() / "Sonveil" / "Models";
  if (!repo) return root;
  return root / repo->folderName();
}

coreml::MLModelConfiguration defaultConfiguration(coreml::MLComputeUnits computeUnits) {
  coreml::MLModelConfiguration configuration;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  configuration.computeUnits = computeUnits;
  return configuration;
}

}  // namespace sonveil::MLModelConfigurationUtils
