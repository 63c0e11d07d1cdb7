#pragma once

#include <filesystem>
#include <optional>

#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

// Defaults every engine shares: where models live and how a model configuration is set up.
namespace MLModelConfigurationUtils {

// <Application Support>/Sonveil/Models, or that root with the repository's folder appended.
// A path only: nothing is created.
std::filesystem::path defaultModelsDirectory(const std::optional<Repo>& repo = std::nullopt);

// A new configuration for the compute units, with low-precision GPU accumulation allowed.
coreml::MLModelConfiguration defaultConfiguration(coreml::MLComputeUnits computeUnits);

}  // namespace MLModelConfigurationUtils
}  // namespace sonveil
