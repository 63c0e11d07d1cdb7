#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::whitelist {

// Abbreviations and titles ("Dr." "doctor", "e.g." "for example") and dotted capital
// initials ("U.S.A." "USA").
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::whitelist
