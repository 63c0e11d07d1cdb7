#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::time {

// Spoken clock times as two-digit hours and minutes: "two thirty" "02:30", "three p m"
// "03:00 p.m.", "quarter to seven" "06:45", "ten to three pm est" "02:50 p.m. est".
std::optional<std::string> parse(std::string_view text);

// "07:05", "03:00 p.m. est": hour and minute padded to two digits, then the period and the zone
// when there are any.
std::string format_time(std::int64_t hour, std::int64_t minute, std::string_view period,
                        std::string_view zone);

}  // namespace normwright::itn::en::time
