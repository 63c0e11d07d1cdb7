#include "normwright/text/wide_integer.h"

#include <algorithm>

namespace normwright::text {

std::optional<uint128> parse_u128_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint128 value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint128>(c - '0');
    if (value > (kUint128Max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<int128> parse_i128_digits(std::string_view digits) {
  const auto value = parse_u128_digits(digits);
  if (!value || *value > static_cast<uint128>(kInt128Max)) return std::nullopt;
  return static_cast<int128>(*value);
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = parse_u128_digits(text);
  if (!magnitude) return std::nullopt;
  constexpr uint128 kMaxMagnitude = static_cast<uint128>(INT64_MAX);
  if (negative) {
    if (*magnitude > kMaxMagnitude + 1) return std::nullopt;
    return static_cast<std::int64_t>(-static_cast<int128>(*magnitude));
  }
  if (*magnitude > kMaxMagnitude) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

std::string to_decimal(uint128 value) {
  std::string out;
  do {
    out.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

std::string to_decimal(int128 value) {
  if (value >= 0) return to_decimal(static_cast<uint128>(value));
  // The magnitude of the most negative value does not fit the signed type; negate unsigned.
  std::string out = "-";
  out += to_decimal(static_cast<uint128>(0) - static_cast<uint128>(value));
  return out;
}

std::optional<int128> checked_add(int128 a, int128 b) {
  int128 result;
  if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
  return result;
}

std::optional<int128> checked_mul(int128 a, int128 b) {
  int128 result;
  if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
  return result;
}

std::optional<std::int64_t> narrow_to_i64(int128 value) {
  if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace normwright::text
