#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Weight precision of the Parakeet Unified encoders (streaming and offline).
class UnifiedEncoderPrecision {
 public:
  enum class Case : std::uint8_t { int8, fp16 };
  using enum Case;

  constexpr UnifiedEncoderPrecision(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<UnifiedEncoderPrecision, 2> allCases() noexcept { return {int8, fp16}; }

  constexpr std::string_view rawValue() const noexcept {
    switch (value_) {
      case int8: return "int8";
      case fp16: return "fp16";
    }
    return {};
  }

  // Exact, case-sensitive match of the whole text.
  static constexpr std::optional<UnifiedEncoderPrecision> fromRawValue(std::string_view text) noexcept {
    return caseWithRawValue<UnifiedEncoderPrecision>(text);
  }

 private:
  Case value_;
};

}  // namespace sonveil
