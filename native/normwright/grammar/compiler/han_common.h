#pragma once

// Pieces the Chinese and Japanese grammars share: Han digits, full-width forms read as their
// ASCII forms, and a sentence rule for text written without spaces between words.

#include <array>
#include <string>

#include "normwright/grammar/compiler/grammar_kit.h"

namespace normwright::grammar::compiler::han {

inline constexpr std::array<const char*, 10> kDigits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// Full-width digits, colon, full stop, slash, percent and minus read as their ASCII forms on the
// input side; every other character copied. Classes are composed after it.
Rule asciiForms();

// Digits said one by one ("2934": 二九三四), zero as `zero`.
Rule digitByDigit(const std::string& zero);

// Reads a minus where it may be a sign (at the start, after white space or after a character
// that is neither a digit nor a Latin letter: "気温は-4.2度", but "COVID-19", "1-3") and writes
// `word`. Classes read it in front of their number.
Rule sign(const std::string& word);

// A whole text: runs of CJK (and other non-digit, non-Latin) characters, runs of Latin letters
// and runs of ASCII marks are name tokens; `classes` may stand anywhere. White space between
// tokens is a name token as written.
Rule sentence(const Rule& classes);

}  // namespace normwright::grammar::compiler::han
