#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

struct SortformerConfig;

// File names of the streaming and offline Sortformer diarizers, and each variant's streaming
// defaults. The hub's catalogue row lists the same fp16 files (a test holds them equal).
namespace ModelNames::Sortformer {

class ModelPrecision : public CaseEnum<ModelPrecision> {
 public:
  enum class Case : std::uint8_t { fp16, palettized };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{fp16, "fp16"}, {palettized, "palettized"}};

  // Folder of the models of this precision: "v3/fp16" or "v3/palettized".
  constexpr std::string_view subdirectory() const noexcept {
    switch (*this) {
      case fp16: return "v3/fp16";
      case palettized: return "v3/palettized";
    }
    return {};
  }
};

class Variant : public CaseEnum<Variant> {
 public:
  enum class Case : std::uint8_t {
    fastV2,
    fastV2_1,
    balancedV2,
    balancedV2_1,
    highContextV2,
    highContextV2_1,
    efficientV2_1,
  };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr Case cases[] = {fastV2,        fastV2_1,        balancedV2,   balancedV2_1,
                                   highContextV2, highContextV2_1, efficientV2_1};

  // Model base name, e.g. "SortformerNvidiaLow_v2".
  std::string_view name() const noexcept;

  // The streaming configuration this variant's model was exported for.
  SortformerConfig defaultConfiguration() const;

  // True when the configuration's chunk geometry, FIFO length and speaker-cache length match
  // the shapes this variant's model was exported with.
  bool isCompatible(const SortformerConfig& config) const noexcept;

  // "<precision subdirectory>/<name>.mlmodelc"; without a precision, fp16.
  std::string fileName(ModelPrecision precision) const;
  std::string fileName() const;
};

inline constexpr std::string_view modelsSubdirectory = "v3/fp16";
inline constexpr Variant defaultVariant = Variant::fastV2_1;
inline constexpr std::string_view defaultBundle = "v3/fp16/Sortformer_v2.1.mlmodelc";
inline constexpr std::string_view offlineModelName = "SortformerOffline_v2.1";

std::string bundle(Variant variant);
std::string bundle(Variant variant, ModelPrecision precision);
// The model file of the configuration's variant and precision; none without a variant.
std::optional<std::string> bundle(const SortformerConfig& config);

// The fp16 file of every variant.
const std::set<std::string>& requiredModels();

// "<precision subdirectory>/SortformerOffline_v2.1.mlmodelc".
std::string offlineBundle(ModelPrecision precision);

}  // namespace ModelNames::Sortformer
}  // namespace sonveil
