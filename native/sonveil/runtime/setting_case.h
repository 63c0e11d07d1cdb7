#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sonveil {

// An engine's refusal of a variant, language or other named setting it does not have, before
// anything loads: `<engine> has no <setting> "<value>" (known: a, b)`. Every task interface
// words it the same way.
std::invalid_argument unknownSetting(std::string_view engine, std::string_view setting, std::string_view value,
                                     const std::vector<std::string>& known);

// The case of a raw-valued enumeration (allCases(), rawValue()) that a variant or language setting
// names; `fallback` without one. Throws unknownSetting() listing the raw values otherwise.
template <typename E>
E settingCase(std::string_view engine, std::string_view setting, const std::optional<std::string>& raw, E fallback) {
  if (!raw) return fallback;
  std::vector<std::string> known;
  for (E value : E::allCases()) {
    if (value.rawValue() == *raw) return value;
    known.emplace_back(value.rawValue());
  }
  throw unknownSetting(engine, setting, *raw, known);
}

}  // namespace sonveil
