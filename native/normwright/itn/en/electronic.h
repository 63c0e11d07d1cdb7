#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::electronic {

// Spoken e-mail and web addresses: "first dot last at example dot com" "first.last@example.com",
// "w w w dot example dot com" "www.example.com", "example dot com is down" "example.com is down".
std::optional<std::string> parse(std::string_view text);

// The domain words written together: separators become characters, digit words digits, and a
// stop word ends the address (it and the words after it stay as they are).
std::string parse_domain_part_with_case(std::string_view text);

}  // namespace normwright::itn::en::electronic
