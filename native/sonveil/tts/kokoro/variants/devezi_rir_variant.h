#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/hub/repo.h"

namespace sonveil {

// The Kokoro language variants. Raw values are the lower-case language names.
//
// Usage: `DeveziRirVariant v = DeveziRirVariant::japanese; v.rawValue(); v.repo();`.
class DeveziRirVariant {
 public:
  enum class Case : std::uint8_t { english, mandarin, japanese, spanish, french };
  using enum Case;

  constexpr DeveziRirVariant(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static const std::array<DeveziRirVariant, 5>& allCases();
  // Exact, case-sensitive match of the raw value ("english" ... "french").
  static std::optional<DeveziRirVariant> fromRawValue(std::string_view text);
  std::string_view rawValue() const;

  // Catalogue entry of the variant's models: English, Spanish and French share one.
  Repo repo() const;
  // Voice packs lie in a "voices/" folder of the repository (Mandarin, Japanese).
  bool useVoicesSubdir() const;
  std::string_view defaultVoice() const;
  const std::vector<std::string>& knownVoices() const;

 private:
  Case value_;
};

// The two Kokoro model generations.
class DeveziRirVersion {
 public:
  enum class Case : std::uint8_t { legacy, v3 };
  using enum Case;

  constexpr DeveziRirVersion(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static const std::array<DeveziRirVersion, 2>& allCases();
  static std::optional<DeveziRirVersion> fromRawValue(std::string_view text);
  std::string_view rawValue() const;

 private:
  Case value_;
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::DeveziRirVariant> {
  std::size_t operator()(sonveil::DeveziRirVariant v) const noexcept {
    return std::hash<int>{}(static_cast<int>(static_cast<sonveil::DeveziRirVariant::Case>(v)));
  }
};
