#pragma once

#include <cstdint>
#include <string>

#include "platform/base/error.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/enhancement/clarent_variant.h"

namespace sonveil {

// Which Clarent model a manager loads and where it runs.
struct ClarentConfig {
  ClarentVariant variant = ClarentVariant::v13;
  ClarentChunk chunk = ClarentChunk::batch256ms;
  coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::cpuOnly;

  ClarentConfig() = default;
  ClarentConfig(ClarentVariant variant, ClarentChunk chunk, coreml::MLComputeUnits computeUnits)
      : variant(variant), chunk(chunk), computeUnits(computeUnits) {}

  // v1.3, 256 ms blocks, CPU only.
  static const ClarentConfig& defaults();

  bool operator==(const ClarentConfig&) const = default;
};

// Errors of Clarent enhancement.
class ClarentError : public platform::Error {
 public:
  enum class Case { modelLoadingFailed, lengthMismatch, modelProcessingFailed, notInitialized };

  static ClarentError modelLoadingFailed(const std::string& detail);
  static ClarentError lengthMismatch(std::int64_t mic, std::int64_t reference);
  static ClarentError modelProcessingFailed(const std::string& detail);
  static ClarentError notInitialized();

  Case errorCase() const { return case_; }
  // The text payload of modelLoadingFailed and modelProcessingFailed.
  const std::string& detail() const { return detail_; }
  std::int64_t micCount() const { return mic_; }
  std::int64_t referenceCount() const { return reference_; }

 private:
  ClarentError(Case c, std::string description, std::string full)
      : platform::Error(std::move(description), std::move(full)), case_(c) {}
  Case case_;
  std::string detail_;
  std::int64_t mic_ = 0;
  std::int64_t reference_ = 0;
};

}  // namespace sonveil
