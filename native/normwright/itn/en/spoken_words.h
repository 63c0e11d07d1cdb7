#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "normwright/text/wide_integer.h"

// Small pieces shared by the spoken-to-written classes.
namespace normwright::itn::en {

// The decimal text of a reading that must fit a signed 64-bit integer; nothing when there is
// no reading or it does not fit.
std::optional<std::string> printable_i64(std::optional<text::int128> value);

// Whether `word` is one of `words`.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::string_view w : words) {
    if (w == word) return true;
  }
  return false;
}

// The value of spelled-out number words when it fits a signed 64-bit integer.
std::optional<std::int64_t> spoken_i64(std::string_view words);

// Whether there is a value and it lies in [low, high].
bool in_range(std::optional<std::int64_t> value, std::int64_t low, std::int64_t high);

// The last `lower_tail.size()` bytes of `original` when they spell `lower_tail` in any ASCII
// letter case, so a word found in a lower-cased copy comes back as the caller wrote it;
// otherwise `lower_tail` itself.
std::string caller_case_tail(std::string_view original, std::string_view lower_tail);

// Pads a decimal text with leading zeros to at least two digits ("5" "05").
std::string two_digits(std::string decimal);

}  // namespace normwright::itn::en
