#pragma once

#include <cstdint>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Weight precision of the Parakeet Unified encoders (streaming and offline).
class UnifiedEncoderPrecision : public CaseEnum<UnifiedEncoderPrecision> {
 public:
  enum class Case : std::uint8_t { int8, fp16 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{int8, "int8"}, {fp16, "fp16"}};
};

}  // namespace sonveil
