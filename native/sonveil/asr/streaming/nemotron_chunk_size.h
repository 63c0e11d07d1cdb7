#pragma once

#include <cstdint>
#include <string>

#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// The chunk lengths the Nemotron streaming models are published for, in milliseconds, each with
// its model repository. Equality is the raw value's.
class NemotronChunkSize : public CaseEnum<NemotronChunkSize> {
 public:
  enum class Case : std::uint8_t { ms2240, ms1120, ms560 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  // Milliseconds; fromRawValue compares any integer without narrowing it.
  static constexpr RawValueRow<Case, int> cases[] = {{ms2240, 2240}, {ms1120, 1120}, {ms560, 560}};

  Repo repo() const noexcept;
  // "nemotron_coreml_<ms>ms": the chunk size's folder inside the hub repository.
  std::string subdirectory() const;
};

}  // namespace sonveil
