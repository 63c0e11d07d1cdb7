#pragma once

// Pieces shared by the language grammars: character classes, the tagged-token format written by
// the classifiers and read back by the verbalizers, and number readings built from group maps.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "normwright/grammar/core/builder.h"

namespace normwright::grammar::compiler {

using builder::Rule;

// --- characters --------------------------------------------------------------------------
Rule digit();
Rule nonZeroDigit();
Rule whitespaceChar();  // any Unicode White_Space character
Rule wordChar();        // any other well-formed UTF-8 character
Rule asciiPunctuation();
Rule anyByte();         // 1..255
// Removes one trailing space, if any.
Rule stripTrailingSpace();

// --- classifier side -----------------------------------------------------------------------
// name: "value"
Rule field(std::string_view name, const Rule& value);
// Fields separated by one space.
Rule fields(const std::vector<Rule>& parts);
// tokens { cls { body [preserve_order: true] } }
Rule classToken(std::string_view cls, const Rule& body, bool preserveOrder);
// tokens { name: "value" }
Rule nameToken(const Rule& value);

struct TokenWeights {
  float word = 100;     // a run of non-space characters passed through
  float punct = 2.1f;   // one ASCII punctuation mark
  float adjacent = 1;   // two tokens with no space between them
};

// A whole text: tokens separated by white space (written as one space) or abutting. `classes`
// may follow anything; `classesAfterSpace` only the start or white space (signed numbers).
// Words and punctuation marks are always there as name tokens, so every text has a path.
Rule sentence(const Rule& classes, const Rule& classesAfterSpace, const TokenWeights& weights = {});

// --- verbalizer side -----------------------------------------------------------------------
Rule skipSpaces();
// Reads `name {` (with any spacing around) and the matching `}` around `body`.
Rule verbalizeBlock(std::string_view name, const Rule& body);
// Reads `name: "value"` and writes the value through `value`.
Rule verbalizeField(std::string_view name, const Rule& value);
Rule verbalizeOrderMarker();
Rule fieldValue();  // any text without a quote, copied
// The verbalizer: " tokens { <one of classes or a name> } ".
Rule verbalizer(const Rule& classes);

// Post-processor that maps every text to itself.
Rule identity();

// --- numbers -------------------------------------------------------------------------------
// Readings of numbers written as groups of digits, lowest group first in `groupDigits`.
struct NumberSystem {
  std::vector<int> groupDigits;
  // The most significant group at `level` (value without leading zeros, never 0).
  std::function<std::string(uint64_t value, int level)> top;
  // A lower group at `level` (value 0 up), including its own separator; "" when it says nothing.
  std::function<std::string(uint64_t value, int level)> lower;
};

// Digit strings without leading zeros (1 up to the system's digit count) to their readings.
Rule groupedNumber(const NumberSystem& system);
// 0..9 to words, one word per digit, separated by `separator`.
Rule spellDigits(const std::vector<std::string>& words, std::string_view separator);
// A string map over the numbers 0..count-1 written in `width` digits (0 = no leading zeros).
Rule numberMap(uint64_t from, uint64_t to, int width,
               const std::function<std::string(uint64_t)>& reading);
// Digits written with a thousands separator every three digits (the separator erased).
Rule groupedDigits(std::string_view separator);

// Latin-script words in lower or title case: "Jan" and "jan" and "JAN".
std::vector<std::string> caseVariants(std::string_view lower);

struct Archive {
  std::string name;  // e.g. "en_classify.fst"
  Transducer transducer;
};

std::vector<Archive> buildEnglish();

}  // namespace normwright::grammar::compiler
