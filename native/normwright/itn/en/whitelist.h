#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::whitelist {

// Known spoken phrases to their written forms: "doctor visit" "dr. visit", "r t x" "RTX",
// "seven eleven" "7-eleven".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::itn::en::whitelist
