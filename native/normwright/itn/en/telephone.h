#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace normwright::itn::en::telephone {

// Spoken digit strings: telephone numbers ("five five five one two three four" "555-1234"),
// dotted groups ("one dot two" "1.2"), social security numbers and letter codes
// ("r t x forty ninety" "RTX 4090").
std::optional<std::string> parse(std::string_view text);

// Telephone grouping of lower-case text, with an optional "plus" country code.
std::optional<std::string> parse_phone_number(std::string_view text);

// Digit words, "double" and "triple", and numbers, as one digit text; nothing when no digit.
std::optional<std::string> parse_digit_sequence_with_double(std::string_view text);

std::optional<char> word_to_digit(std::string_view word);
bool is_teen_word(std::string_view word);
bool is_tens_word(std::string_view word);
bool should_uppercase_abbrev(std::string_view letters);

}  // namespace normwright::itn::en::telephone
