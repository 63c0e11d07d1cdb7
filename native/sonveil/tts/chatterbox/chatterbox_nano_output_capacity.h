#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sonveil {

// How long an utterance the Chatterbox Nano flow and vocoder models can produce in one pass.
class ChatterboxNanoOutputCapacity {
 public:
  enum class Case : std::uint8_t { standard, extended };
  using enum Case;

  constexpr ChatterboxNanoOutputCapacity(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<ChatterboxNanoOutputCapacity, 2> allCases() noexcept {
    return {standard, extended};
  }

  constexpr std::string_view rawValue() const noexcept {
    switch (value_) {
      case standard: return "standard";
      case extended: return "extended";
    }
    return {};
  }

  // Exact, case-sensitive match of the whole text.
  static constexpr std::optional<ChatterboxNanoOutputCapacity> fromRawValue(std::string_view text) noexcept {
    for (ChatterboxNanoOutputCapacity c : allCases()) {
      if (c.rawValue() == text) return c;
    }
    return std::nullopt;
  }

 private:
  Case value_;
};

}  // namespace sonveil
