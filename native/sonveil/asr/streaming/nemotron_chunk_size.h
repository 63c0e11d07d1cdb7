#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The chunk lengths the Nemotron streaming models are published for, in milliseconds, each with
// its model repository. Equality is the raw value's.
class NemotronChunkSize {
 public:
  enum class Case : std::uint8_t { ms2240, ms1120, ms560 };
  using enum Case;

  constexpr NemotronChunkSize(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<NemotronChunkSize, 3> allCases() noexcept { return {ms2240, ms1120, ms560}; }

  constexpr int rawValue() const noexcept {
    switch (value_) {
      case ms2240: return 2240;
      case ms1120: return 1120;
      case ms560: return 560;
    }
    return 2240;
  }

  // Exactly 2240, 1120 or 560.
  static constexpr std::optional<NemotronChunkSize> fromRawValue(int64_t milliseconds) noexcept {
    return caseWithRawValue<NemotronChunkSize>(milliseconds);
  }

  Repo repo() const noexcept;
  // "nemotron_coreml_<ms>ms": the chunk size's folder inside the hub repository.
  std::string subdirectory() const;

 private:
  Case value_;
};

}  // namespace sonveil
