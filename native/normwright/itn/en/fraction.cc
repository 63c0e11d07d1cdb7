#include "normwright/itn/en/fraction.h"

#include <array>
#include <utility>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::fraction {
namespace {

struct Denominator {
  std::int64_t value;
  bool plural;
};

// Singular forms; the scale forms count only in the plural ("hundredths", not "hundredth").
struct DenominatorWord {
  std::string_view word;
  std::int64_t value;
  bool plural_only;
};
constexpr std::array<DenominatorWord, 29> kDenominators = {{
    {"third", 3, false},      {"fourth", 4, false},      {"fifth", 5, false},
    {"sixth", 6, false},      {"seventh", 7, false},     {"eighth", 8, false},
    {"ninth", 9, false},      {"tenth", 10, false},      {"eleventh", 11, false},
    {"twelfth", 12, false},   {"thirteenth", 13, false}, {"fourteenth", 14, false},
    {"fifteenth", 15, false}, {"sixteenth", 16, false},  {"seventeenth", 17, false},
    {"eighteenth", 18, false}, {"nineteenth", 19, false}, {"twentieth", 20, false},
    {"thirtieth", 30, false}, {"fortieth", 40, false},   {"fiftieth", 50, false},
    {"sixtieth", 60, false},  {"seventieth", 70, false}, {"eightieth", 80, false}, {"ninetieth", 90, false},
    {"hundredth", 100, true},  {"thousandth", 1000, true}, {"millionth", 1000000, true},
    {"billionth", 1000000000, true},
}};

std::optional<Denominator> denominator(std::string_view word) {
  if (word == "half") return Denominator{2, false};
  if (word == "halves") return Denominator{2, true};
  if (word == "quarter") return Denominator{4, false};
  if (word == "quarters") return Denominator{4, true};
  const bool plural = word.ends_with('s');
  if (plural) word.remove_suffix(1);
  for (const DenominatorWord& entry : kDenominators) {
    if (entry.word != word) continue;
    if (entry.plural_only && !plural) return std::nullopt;
    return Denominator{entry.value, plural};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string lower = text::to_lower_full(input);
  const std::vector<std::string_view> words = text::split_white_space(lower);
  if (words.size() < 2) return std::nullopt;
  const auto bottom = denominator(words.back());
  if (!bottom) return std::nullopt;
  std::string numerator_words;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (i > 0) numerator_words.push_back(' ');
    numerator_words.append(words[i]);
  }
  const auto numerator = cardinal::words_to_number(numerator_words);
  if (!numerator || *numerator < 1) return std::nullopt;
  if (*numerator != 1 && !bottom->plural) return std::nullopt;
  return text::to_decimal(*numerator) + "/" + std::to_string(bottom->value);
}

}  // namespace normwright::itn::en::fraction
