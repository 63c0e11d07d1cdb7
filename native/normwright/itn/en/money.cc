#include "normwright/itn/en/money.h"

#include <array>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::money {
namespace {

constexpr std::array<std::string_view, 3> kScales = {"trillion", "billion", "million"};

using cardinal::words_to_number;

std::string_view before_suffix(std::string_view text, std::string_view suffix) {
  return text.substr(0, text.size() - suffix.size());
}

// "two point five": whole number, ".", digit words; nothing when either side does not read or
// no digit follows the point.
std::optional<std::string> point_amount(std::string_view amount) {
  const std::size_t point = amount.find(" point ");
  if (point == std::string_view::npos) return std::nullopt;
  const std::string_view digit_words = amount.substr(point + 7);
  if (digit_words.find(" point ") != std::string_view::npos) return std::nullopt;
  const auto whole = printable_i64(words_to_number(amount.substr(0, point)));
  const auto digits = parse_decimal_digits(digit_words);
  if (!whole || !digits || digits->empty()) return std::nullopt;
  return *whole + "." + *digits;
}

// The amount before a scale word: a point form or a whole number.
std::optional<std::string> scaled_amount(std::string_view amount, std::string_view scale) {
  if (amount.find(" point ") != std::string_view::npos) return point_amount(amount);
  return printable_i64(cardinal::scaled_words_to_number(amount, *cardinal::scale_value(scale)));
}

// "$" + dollars + "." + cents with at least two digits.
std::optional<std::string> dollars_and_cents(std::string_view dollars, std::string_view cents) {
  const auto whole = printable_i64(words_to_number(dollars));
  const auto minor = printable_i64(words_to_number(cents));
  if (!whole || !minor) return std::nullopt;
  return "$" + *whole + "." + two_digits(*minor);
}

std::optional<std::string> scaled_currency(std::string_view text) {
  // Won and yen have no point form.
  for (const auto& [unit, sign] : {std::pair<std::string_view, std::string_view>{"won", "\u20a9"},
                                   std::pair<std::string_view, std::string_view>{"yen", "\u00a5"}}) {
    for (std::string_view scale : kScales) {
      const std::string suffix = text::concat(" ", scale, " ", unit);
      if (!text.ends_with(suffix)) continue;
      if (auto number = printable_i64(cardinal::scaled_words_to_number(before_suffix(text, suffix),
                                                                        *cardinal::scale_value(scale)))) {
        return std::string(sign) + *number + " " + std::string(scale);
      }
    }
  }
  for (std::string_view scale : kScales) {
    const std::string suffix = text::concat(" ", scale, " yuan");
    if (!text.ends_with(suffix)) continue;
    if (auto number = scaled_amount(before_suffix(text, suffix), scale)) {
      return text::concat(*number, " ", scale, " yuan");
    }
  }
  return std::nullopt;
}

std::optional<std::string> scaled_dollars(std::string_view text, std::string_view caller_text) {
  for (std::string_view scale : kScales) {
    const std::string suffix = text::concat(" ", scale, " dollars");
    if (!text.ends_with(suffix)) continue;
    const auto number = scaled_amount(before_suffix(text, suffix), scale);
    if (!number) continue;
    const std::string tail = caller_case_tail(caller_text, suffix);
    return "$" + *number + " " + tail.substr(1, scale.size());
  }
  return std::nullopt;
}

std::optional<std::string> connected_cents(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kConnectors = {
      " united states dollars and ", " dollar and ", " dollars and "};
  for (std::string_view connector : kConnectors) {
    const std::size_t at = text.find(connector);
    if (at == std::string_view::npos) continue;
    std::string_view cents = text.substr(at + connector.size());
    if (!cents.ends_with(" cents") && !cents.ends_with(" cent")) continue;
    if (cents.ends_with(" cents")) cents.remove_suffix(6);
    if (cents.ends_with(" cent")) cents.remove_suffix(5);
    return dollars_and_cents(text.substr(0, at), cents);
  }
  return std::nullopt;
}

std::optional<std::string> bare_cents(std::string_view text) {
  const std::size_t at = text.find(" dollars ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(at + 9);
  if (rest.size() > 5 && text.ends_with(" cents")) {
    rest.remove_suffix(6);
  } else {
    const auto count = words_to_number(rest);
    if (!count || *count < 1 || *count > 99) return std::nullopt;
  }
  return dollars_and_cents(text.substr(0, at), rest);
}

}  // namespace

std::optional<std::string> parse_decimal_digits(std::string_view text) {
  std::string digits;
  for (std::string_view word : text::split_white_space(text)) {
    const auto digit = cardinal::single_digit_char(word);
    if (!digit) return std::nullopt;
    digits.push_back(*digit);
  }
  return digits;
}

std::optional<std::int64_t> parse_money_number(std::string_view text) {
  const std::vector<std::string_view> words = text::split_white_space(text);
  std::optional<text::int128> value;
  if (words.size() >= 2 && words.back() == "hundred") {
    bool big_scale = false;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      const auto scale = cardinal::scale_value(words[i]);
      if (scale && *scale >= 1000) big_scale = true;
    }
    if (!big_scale) {
      const std::string_view head = text.substr(0, static_cast<std::size_t>(words.back().data() - text.data()));
      if (auto hundreds = words_to_number(head)) value = text::checked_mul(*hundreds, 100);
    }
  }
  if (!value && words.size() >= 2) {
    const auto first = cardinal::single_digit_char(words.front());
    if (first && *first != '0') {
      const std::string_view tail = text.substr(static_cast<std::size_t>(words[1].data() - text.data()));
      const auto n = words_to_number(tail);
      if (n && *n >= 10 && *n <= 99) value = (*first - '0') * 100 + *n;
    }
  }
  if (!value) value = words_to_number(text);
  if (!value) return std::nullopt;
  return text::narrow_to_i64(*value);
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  const std::string lower = text::to_lower_full(trimmed);
  const std::string_view text = lower;

  if (text == "one dollars") return std::nullopt;
  if (auto amount = scaled_currency(text)) return amount;
  if (auto amount = scaled_dollars(text, trimmed)) return amount;

  bool decimal_failed = false;
  if (text.ends_with(" dollars") && text.find(" point ") != std::string_view::npos) {
    const std::string_view amount = before_suffix(text, " dollars");
    const std::size_t point = amount.find(" point ");
    if (point != std::string_view::npos) {
      const std::string_view whole_words = amount.substr(0, point);
      const auto digits = parse_decimal_digits(amount.substr(point + 7));
      std::optional<std::string> whole = std::string();
      if (!whole_words.empty()) whole = printable_i64(words_to_number(whole_words));
      if (whole && digits && !digits->empty()) return "$" + *whole + "." + *digits;
    }
    decimal_failed = true;
  }
  if (!decimal_failed && text.starts_with("point ") && text.ends_with(" dollars") && text.size() >= 14) {
    const auto digits = parse_decimal_digits(text.substr(6, text.size() - 6 - 8));
    if (digits && !digits->empty()) return "$." + *digits;
  }
  if (auto amount = connected_cents(text)) return amount;
  if (auto amount = bare_cents(text)) return amount;

  if (text == "one dollar") return std::string("$1");
  for (std::string_view suffix : {std::string_view(" dollar"), std::string_view(" dollars")}) {
    if (!text.ends_with(suffix)) continue;
    const auto dollars = parse_money_number(before_suffix(text, suffix));
    if (dollars) return text::concat("$", std::to_string(*dollars));
    break;
  }
  if (text == "one cent") return std::string("$0.01");
  if (text.ends_with(" cents")) {
    if (auto cents = printable_i64(words_to_number(before_suffix(text, " cents")))) {
      return "$0." + two_digits(*cents);
    }
  }
  return std::nullopt;
}

}  // namespace normwright::itn::en::money
