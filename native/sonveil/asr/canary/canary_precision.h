#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Weight precision of the Canary encoder and decoder models.
class CanaryPrecision {
 public:
  enum class Case : std::uint8_t { int4, fp16, int8 };
  using enum Case;

  constexpr CanaryPrecision(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<CanaryPrecision, 3> allCases() noexcept { return {int4, fp16, int8}; }

  constexpr std::string_view rawValue() const noexcept {
    switch (value_) {
      case int4: return "int4";
      case fp16: return "fp16";
      case int8: return "int8";
    }
    return {};
  }

  // Exact, case-sensitive match of the whole text.
  static constexpr std::optional<CanaryPrecision> fromRawValue(std::string_view text) noexcept {
    return caseWithRawValue<CanaryPrecision>(text);
  }

 private:
  Case value_;
};

}  // namespace sonveil
