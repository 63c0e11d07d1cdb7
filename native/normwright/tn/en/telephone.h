#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace normwright::tn::en::telephone {

// A telephone number read group by group: "555-123-4567" "five five five, one two three,
// four five six seven"; vanity numbers "1-800-FLOWERS" "one, eight hundred, FLOWERS".
std::optional<std::string> parse(std::string_view text);

// The digit groups of a text: separators " ()-." close a group, other characters are skipped.
std::vector<std::string> split_phone_groups(std::string_view text);

std::string spell_digit_group(std::string_view group);

}  // namespace normwright::tn::en::telephone
