#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The Parakeet model versions the offline recognizer runs, with their files and settings.
class AsrModelVersion : public CaseEnum<AsrModelVersion> {
 public:
  enum class Case : std::uint8_t { v2, v3, brisk, summit, tessel2, tdtCtc110m, tdtJa };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr Case cases[] = {v2, v3, brisk, summit, tessel2, tdtCtc110m, tdtJa};

  std::string_view caseName() const noexcept;
  Repo repo() const noexcept;
  // v3, brisk, summit, tessel2: the v3 joint file and blank id 8192.
  bool isV3Family() const noexcept;
  // No separate encoder: the preprocessor computes the encoder output.
  bool hasFusedEncoder() const noexcept { return *this == tdtCtc110m; }
  int64_t decoderLayers() const noexcept { return *this == tdtCtc110m ? 1 : 2; }
  int64_t encoderHiddenSize() const noexcept { return *this == tdtCtc110m ? 512 : 1024; }
  int64_t blankId() const noexcept;
  // Only versions whose compressed encoder needs macOS 15 have one.
  std::optional<std::string_view> messageName() const noexcept;

  std::string preprocessorFile() const { return "Preprocessor.mlmodelc"; }
  // None for the fused version; the precision matters for v3 only.
  std::optional<std::string> encoderFile(ParakeetEncoderPrecision precision) const;
  std::string decoderFile() const;
  std::string jointFile() const;
  std::string vocabularyFile() const;
  // The hub variant string: the precision's raw value for v3, else none.
  std::optional<std::string> hubVariant(ParakeetEncoderPrecision precision) const;
  // The compiled models that must be present for the version to count as downloaded.
  std::set<std::string> requiredModels(ParakeetEncoderPrecision precision) const;
  // The marker of the version in a lower-cased model path.
  std::string pathMarker() const;
};

// Whether the running system can run the compressed encoders (macOS 15 on the original
// platform). Linux answers yes: the runtime names any operation it cannot run when the model
// loads. Tests may replace the answer; none restores the real one.
bool operatingSystemSupportsCompressedEncoders();
void overrideCompressedEncoderSupportForTesting(std::optional<bool> supported);

// Throws AsrModelsError::loadingFailed for a version the running system cannot run.
void checkPlatformSupport(AsrModelVersion version);

}  // namespace sonveil
