#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::math {

// An equation of whole numbers and letter variables: "2+2=4" "two plus two equals four".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::math
