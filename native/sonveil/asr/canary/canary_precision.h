#pragma once

#include <cstdint>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Weight precision of the Canary encoder and decoder models.
class CanaryPrecision : public CaseEnum<CanaryPrecision> {
 public:
  enum class Case : std::uint8_t { int4, fp16, int8 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{int4, "int4"}, {fp16, "fp16"}, {int8, "int8"}};
};

}  // namespace sonveil
