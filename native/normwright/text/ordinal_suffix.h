#pragma once

#include <cstdint>
#include <string_view>

namespace normwright::text {

// The English ordinal suffix of a value: "st", "nd" or "rd" after a last digit 1, 2 or 3,
// "th" otherwise and after 11, 12 and 13.
constexpr std::string_view ordinal_suffix(std::int64_t value) {
  const std::int64_t last_two = value % 100;
  if (last_two == 11 || last_two == 12 || last_two == 13) return "th";
  switch (value % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

}  // namespace normwright::text
