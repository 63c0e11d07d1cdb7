#pragma once

#include <filesystem>
#include <optional>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

// The defaults every engine shares: where models live and how they are configured.
struct MLModelConfigurationUtils {
  // <Application Support>/Sonveil/Models, or a row's folder in it. Creates nothing.
  static std::filesystem::path defaultModelsDirectory(std::optional<Repo> repo = std::nullopt);
  // A new configuration with the given compute units and low-precision GPU accumulation allowed.
  static coreml::MLModelConfiguration defaultConfiguration(coreml::MLComputeUnits computeUnits);
};

}  // namespace sonveil
