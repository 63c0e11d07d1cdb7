#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::tn::en::address {

// A United States street address: "742 Elm St" "seven forty two Elm Street"; after a comma,
// state codes and ZIP codes: "..., IL 62701" "..., Illinois six two seven zero one".
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::tn::en::address
