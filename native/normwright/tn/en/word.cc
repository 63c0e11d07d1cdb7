#include "normwright/tn/en/word.h"

#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::word {
namespace {

std::optional<std::string_view> symbol_word(char32_t cp) {
  switch (cp) {
    case U'#': return "hash";
    case U'$': return "dollar";
    case U'%': return "percent";
    case U'&': return "and";
    case U'*': return "asterisk";
    case U'+': return "plus";
    case U'/': return "slash";
    case U'=': return "equal sign";
    case U'@': return "at";
    case U'^': return "circumflex";
    case U'_': return "underscore";
    case U'|': return "vertical bar";
    case U'~': return "tilde";
    case U'\u00a3': return "pound";
    case U'\u00a5': return "yen";
    case U'\u20a9': return "won";
    case U'\u20ac': return "euro";
    case U'\u00a7': return "section";
    case U'\u00a9': return "copyright";
    case U'\u00ae': return "registered trademark";
    case U'\u2122': return "trademark";
    case U'\u00b0': return "degree";
    case U'\u00ba': return "degree";
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty() || text::contains_white_space(text)) return std::nullopt;
  if (text::equals_ascii_ignore_case(text, "and/or")) return std::nullopt;

  std::vector<std::string> pieces;
  bool has_symbol = false;
  bool has_letters = false;
  bool has_digits = false;
  bool has_lower = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (text::is_ascii_letter(c) || text::is_ascii_digit(c)) {
      const bool letters = text::is_ascii_letter(c);
      std::size_t end = pos;
      while (end < text.size() && (letters ? text::is_ascii_letter(text[end]) : text::is_ascii_digit(text[end]))) {
        has_lower = has_lower || text::is_ascii_lower(text[end]);
        ++end;
      }
      const std::string_view run = text.substr(pos, end - pos);
      if (letters) {
        has_letters = true;
        pieces.emplace_back(run);
      } else {
        has_digits = true;
        pieces.push_back(spell_digits(run));
      }
      pos = end;
      continue;
    }
    const text::CodePoint cp = text::decode_at(text, pos);
    const auto word = symbol_word(cp.value);
    if (!word) return std::nullopt;
    has_symbol = true;
    pieces.emplace_back(*word);
    pos += cp.length;
  }
  if (!has_symbol && !(has_letters && has_digits && has_lower)) return std::nullopt;
  std::string out = text::join(pieces, " ");
  if (out == text) return std::nullopt;
  return out;
}

}  // namespace normwright::tn::en::word
