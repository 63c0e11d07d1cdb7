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

// A whole text: runs of CJK (and other non-digit, non-Latin) characters, runs of Latin letters
// and runs of ASCII marks are name tokens; `classes` may stand anywhere, `signedClasses` (a
// number with a minus) at the start, after white space or right after a run of CJK characters.
// White space between tokens becomes a name token of one space.
Rule sentence(const Rule& classes, const Rule& signedClasses);

}  // namespace normwright::grammar::compiler::han
