#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The Kokoro language variants. Raw values are the lower-case language names.
//
// Usage: `DeveziRirVariant v = DeveziRirVariant::japanese; v.rawValue(); v.repo();`.
class DeveziRirVariant : public CaseEnum<DeveziRirVariant> {
 public:
  enum class Case : std::uint8_t { english, mandarin, japanese, spanish, french };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {
      {english, "english"}, {mandarin, "mandarin"}, {japanese, "japanese"}, {spanish, "spanish"}, {french, "french"}};

  // Catalogue entry of the variant's models: English, Spanish and French share one.
  Repo repo() const;
  // Voice packs lie in a "voices/" folder of the repository (Mandarin, Japanese).
  bool useVoicesSubdir() const;
  std::string_view defaultVoice() const;
  const std::vector<std::string>& knownVoices() const;
};

// The two Kokoro model generations.
class DeveziRirVersion : public CaseEnum<DeveziRirVersion> {
 public:
  enum class Case : std::uint8_t { legacy, v3 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{legacy, "legacy"}, {v3, "v3"}};
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::DeveziRirVariant> {
  std::size_t operator()(sonveil::DeveziRirVariant v) const noexcept {
    return std::hash<int>{}(static_cast<int>(static_cast<sonveil::DeveziRirVariant::Case>(v)));
  }
};
