#include "normwright/itn/en/spoken_words.h"

#include "normwright/itn/en/cardinal.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en {

std::optional<std::string> printable_i64(std::optional<text::int128> value) {
  if (!value) return std::nullopt;
  const auto narrow = text::narrow_to_i64(*value);
  if (!narrow) return std::nullopt;
  return std::to_string(*narrow);
}

std::optional<std::int64_t> spoken_i64(std::string_view words) {
  const auto value = cardinal::words_to_number(words);
  if (!value) return std::nullopt;
  return text::narrow_to_i64(*value);
}

bool in_range(std::optional<std::int64_t> value, std::int64_t low, std::int64_t high) {
  return value && *value >= low && *value <= high;
}

std::string caller_case_tail(std::string_view original, std::string_view lower_tail) {
  if (original.size() >= lower_tail.size()) {
    const std::string_view tail = original.substr(original.size() - lower_tail.size());
    if (text::equals_ascii_ignore_case(tail, lower_tail)) return std::string(tail);
  }
  return std::string(lower_tail);
}

std::string two_digits(std::string decimal) {
  if (decimal.size() < 2) decimal.insert(0, 2 - decimal.size(), '0');
  return decimal;
}

}  // namespace normwright::itn::en
