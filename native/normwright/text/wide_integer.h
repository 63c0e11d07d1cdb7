#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decimal parsing and printing of 64- and 128-bit integers with overflow checks. The standard
// library neither parses nor prints __int128, and std::numeric_limits knows it only in GNU mode.
namespace normwright::text {

using int128 = __int128;
using uint128 = unsigned __int128;

inline constexpr uint128 kUint128Max = ~static_cast<uint128>(0);
inline constexpr int128 kInt128Max = static_cast<int128>(kUint128Max >> 1);
inline constexpr int128 kInt128Min = -kInt128Max - 1;

// A non-empty run of ASCII digits (leading zeros allowed) that fits; nothing otherwise.
std::optional<uint128> parse_u128_digits(std::string_view digits);
std::optional<int128> parse_i128_digits(std::string_view digits);

// An optional '+' or '-' followed by one or more ASCII digits, fitting a signed 64-bit value
// (the most negative value included).
std::optional<std::int64_t> parse_i64(std::string_view text);

std::string to_decimal(uint128 value);
std::string to_decimal(int128 value);

// Checked arithmetic: nothing when the result leaves the signed 128-bit range.
std::optional<int128> checked_add(int128 a, int128 b);
std::optional<int128> checked_mul(int128 a, int128 b);

// The value as a signed 64-bit integer when it fits.
std::optional<std::int64_t> narrow_to_i64(int128 value);

}  // namespace normwright::text
