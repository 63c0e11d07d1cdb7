#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::time {

// A clock time in words: "12:05" "twelve oh five", "3:00" "three o'clock", "3:30 p.m. EST"
// "three thirty PM EST", "1:05:30" "one hour five minutes and thirty seconds".
std::optional<std::string> parse(std::string_view text);

std::string spell_hour_minute(std::uint32_t hour, std::uint32_t minute, bool oclock);

// Trimmed ASCII digits fitting 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace normwright::tn::en::time
