#include "normwright/itn/en/ordinal.h"

#include <unordered_map>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/text/ordinal_suffix.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en {
namespace {

struct OrdinalWord {
  std::int64_t value;
  bool scale;
};

const std::unordered_map<std::string_view, OrdinalWord>& ORDINAL_WORDS() {
  // ORDINAL_ONES, ORDINAL_TENS and ORDINAL_SCALES in one table; only the scales are marked.
  static const std::unordered_map<std::string_view, OrdinalWord> table = {
      {"zeroth", {0, false}},       {"first", {1, false}},        {"second", {2, false}},
      {"third", {3, false}},        {"fourth", {4, false}},       {"fifth", {5, false}},
      {"sixth", {6, false}},        {"seventh", {7, false}},      {"eighth", {8, false}},
      {"ninth", {9, false}},        {"tenth", {10, false}},       {"eleventh", {11, false}},
      {"twelfth", {12, false}},     {"thirteenth", {13, false}},  {"fourteenth", {14, false}},
      {"fifteenth", {15, false}},   {"sixteenth", {16, false}},   {"seventeenth", {17, false}},
      {"eighteenth", {18, false}},  {"nineteenth", {19, false}},
      {"twentieth", {20, false}},   {"thirtieth", {30, false}},   {"fortieth", {40, false}},
      {"fiftieth", {50, false}},    {"sixtieth", {60, false}},    {"seventieth", {70, false}},
      {"eightieth", {80, false}},   {"ninetieth", {90, false}},
      {"hundredth", {100, true}},   {"thousandth", {1000, true}},
      {"millionth", {1000000, true}}, {"billionth", {1000000000, true}},
  };
  return table;
}

}  // namespace

namespace ordinal {

std::optional<std::string> parse(std::string_view input) {
  const std::string lower = text::to_lower_full(input);
  const std::vector<std::string_view> words = text::split_white_space(lower);
  if (words.empty()) return std::nullopt;
  const auto found = ORDINAL_WORDS().find(words.back());
  if (found == ORDINAL_WORDS().end()) return std::nullopt;
  const OrdinalWord last = found->second;

  std::int64_t value = last.value;
  if (words.size() > 1) {
    std::string before;
    bool larger_scale_before = false;
    // "one hundred and first": the "and" joins the ordinal word, which the reader does not see.
    std::size_t end = words.size() - 1;
    if (end >= 2 && words[end - 1] == "and" && cardinal::scale_value(words[end - 2])) --end;
    for (std::size_t i = 0; i < end; ++i) {
      if (i > 0) before.push_back(' ');
      before.append(words[i]);
      const auto scale = cardinal::scale_value(words[i]);
      if (scale && *scale >= last.value) larger_scale_before = true;
    }
    const auto read = cardinal::words_to_number(before);
    if (!read) return std::nullopt;
    const auto t = text::narrow_to_i64(*read);
    if (!t) return std::nullopt;
    if (last.scale && !larger_scale_before) {
      if (__builtin_mul_overflow(*t, last.value, &value)) return std::nullopt;
    } else {
      // The last word fills the empty units or tens place: "twenty first", "one hundred eleventh".
      const std::int64_t place = last.value < 10 ? 10 : 100;
      if (*t % place != 0) return std::nullopt;
      if (__builtin_add_overflow(*t, last.value, &value)) return std::nullopt;
    }
  }
  return std::to_string(value) + std::string(text::ordinal_suffix(value));
}

}  // namespace ordinal
}  // namespace normwright::itn::en
