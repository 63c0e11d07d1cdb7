#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "normwright/text/wide_integer.h"

// Spoken English numbers to integers: the number reader of every English spoken-to-written
// class, and the cardinal class itself.
namespace normwright::itn::en::cardinal {

using text::int128;

// The standard reader: "one hundred twenty three" 123, "one two three" 123; without a scale
// word the same as the aviation reader ("one twenty three" 123).
std::optional<int128> words_to_number(std::string_view text);

// The aviation reader: "one twenty three" 123, "seven forty seven" 747.
std::optional<int128> words_to_number_aviation(std::string_view text);

// The grammatical reading of split, lower-cased words ("a" and "and" already dropped).
std::optional<int128> grammatical_words_to_number(const std::vector<std::string>& words);

// '0' for "o", "oh" and "zero", '1' ... '9' for "one" ... "nine".
std::optional<char> single_digit_char(std::string_view word);

using Reader = std::optional<int128> (*)(std::string_view);

// The class entry: sign words, then the reader; "zero" and a capitalised "Twelve" stay.
std::optional<std::string> parse_with_reading(std::string_view text, Reader reader);

// The reading of the words before a scale word ("two hundred" of "two hundred thousand"); nothing
// when they hold a scale as large or larger, whose value is no multiple of it ("two million five
// hundred" of "two million five hundred thousand").
std::optional<int128> scaled_words_to_number(std::string_view prefix, int128 scale);

// Whether the words are one number as it is said: digits one by one ("zero seven nine one"), or
// with "hundred" or a scale word, groups below a thousand ("one hundred and five", "twenty one")
// closed by scales that fall ("two million five hundred thousand"). Two numbers said one after
// another are not ("one hundred two hundred").
bool is_said_as_one_number(std::string_view text);

// Table look-ups shared with the other spoken-number classes (lower-case words).
std::optional<std::int64_t> ones_value(std::string_view word);   // "zero" ... "nineteen"
std::optional<std::int64_t> tens_value(std::string_view word);   // "twenty" ... "ninety"
std::optional<int128> scale_value(std::string_view word);        // "hundred" ... "crore"

// Lower-cases, splits at White_Space and drops every "a" and "and".
std::vector<std::string> split_number_words(std::string_view text);

}  // namespace normwright::itn::en::cardinal
