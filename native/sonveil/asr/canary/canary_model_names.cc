#include "sonveil/asr/canary/canary_model_names.h"

#include <optional>
#include <string_view>

namespace sonveil::ModelNames::Canary {

FileSet requiredModels(CanaryPrecision precision) {
  return requiredModels(std::optional<std::string_view>(precision.rawValue()));
}

}  // namespace sonveil::ModelNames::Canary
