#pragma once

#include <optional>

namespace sonveil {

// The case of `T` (a type with allCases() and rawValue()) whose raw value equals `raw`: the
// lookup every raw-valued enumeration shares.
template <typename T, typename Raw>
constexpr std::optional<T> caseWithRawValue(const Raw& raw) {
  for (T value : T::allCases()) {
    if (value.rawValue() == raw) return value;
  }
  return std::nullopt;
}

}  // namespace sonveil
