#include "normwright/tn/en/money.h"

#include <array>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::money {
namespace {

struct Currency {
  std::string_view prefix;
  std::string_view major_singular;
  std::string_view major_plural;
  std::string_view minor_singular;
  std::string_view minor_plural;
};

// "US$" before "$": the table order decides.
constexpr std::array<Currency, 6> CURRENCY_PREFIXES = {{
    {"US$", "us dollar", "us dollars", "cent", "cents"},
    {"$", "dollar", "dollars", "cent", "cents"},
    {"\u20ac", "euro", "euros", "cent", "cents"},
    {"\u00a3", "pound", "pounds", "penny", "pence"},
    {"\u00a5", "yen", "yen", "sen", "sen"},
    {"\u20a9", "won", "won", "jeon", "jeon"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> PER_UNIT_WORDS = {{
    {"d", "day"}, {"mo", "month"}, {"yr", "year"}, {"wk", "week"},
    {"hr", "hour"}, {"sec", "second"}, {"min", "minute"},
}};

constexpr std::array<std::string_view, 4> kScaleWords = {"trillion", "billion", "million", "thousand"};

bool is_amount_number(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!text::is_ascii_digit(c) && c != ',' && c != '.') return false;
  }
  return true;
}

std::string_view scale_letter_word(char c) {
  switch (text::ascii_lower(c)) {
    case 'b': return "billion";
    case 'k': return "thousand";
    case 'm': return "million";
    case 't': return "trillion";
    default: return {};
  }
}

struct Amount {
  std::string_view number;
  std::string_view scale;  // empty when unscaled
};

std::optional<Amount> split_amount(std::string_view amount) {
  for (std::string_view word : kScaleWords) {
    if (!amount.ends_with(word)) continue;
    const std::string_view number = text::trim_white_space_end(amount.substr(0, amount.size() - word.size()));
    if (is_amount_number(number)) return Amount{number, word};
  }
  const std::string_view letter_word = scale_letter_word(amount.back());
  if (!letter_word.empty()) {
    const std::string_view number = text::trim_white_space_end(amount.substr(0, amount.size() - 1));
    if (is_amount_number(number)) return Amount{number, letter_word};
  }
  if (is_amount_number(amount)) return Amount{amount, {}};
  return std::nullopt;
}

std::optional<std::string> scaled_reading(const Amount& amount, const Currency& currency) {
  std::string tail = " ";
  tail.append(amount.scale).append(" ").append(currency.major_plural);
  const std::size_t dot = amount.number.find('.');
  if (dot == std::string_view::npos) {
    const auto value = text::parse_i64(text::remove_char(amount.number, ','));
    if (!value) return std::nullopt;
    return number_to_words(*value) + tail;
  }
  const std::string_view integer = amount.number.substr(0, dot);
  const std::string_view fraction = amount.number.substr(dot + 1);
  if (fraction.find('.') != std::string_view::npos || !text::all_ascii_digits(integer)) return std::nullopt;
  const auto value = text::parse_i64(integer);
  const std::string digits = spell_digits(fraction);
  // "$5. million" has no fractional digits to speak.
  if (!value || digits.empty()) return std::nullopt;
  return number_to_words(*value) + " point " + digits + tail;
}

std::optional<std::string> unscaled_reading(std::string_view number, const Currency& currency) {
  const std::size_t dot = number.find('.');
  if (dot == std::string_view::npos) {
    const auto whole = text::parse_i64(text::remove_char(number, ','));
    if (!whole) return std::nullopt;
    return amount_words(*whole) + " " +
           std::string(*whole == 1 ? currency.major_singular : currency.major_plural);
  }
  const std::string whole_text = text::remove_char(number.substr(0, dot), ',');
  std::int64_t whole = 0;
  if (!whole_text.empty()) {
    const auto value = text::parse_i64(whole_text);
    if (!value) return std::nullopt;
    whole = *value;
  }
  const std::string_view fraction = number.substr(dot + 1);
  std::string_view significant = fraction;
  while (!significant.empty() && significant.back() == '0') significant.remove_suffix(1);

  if (significant.size() >= 3) {
    const std::string head = whole_text.empty() ? "point " : amount_words(whole) + " point ";
    return head + spell_digits(fraction) + " " + std::string(currency.major_plural);
  }
  std::int64_t minor = 0;
  for (char c : significant) {
    if (!text::is_ascii_digit(c)) return std::nullopt;
    minor = minor * 10 + (c - '0');
  }
  if (significant.size() == 1) minor *= 10;

  std::string major_piece;
  if (whole == 1) {
    major_piece = "one " + std::string(currency.major_singular);
  } else if (whole != 0) {
    major_piece = amount_words(whole) + " " + std::string(currency.major_plural);
  }
  std::string minor_piece;
  if (minor == 1) {
    minor_piece = "one " + std::string(currency.minor_singular);
  } else if (minor != 0) {
    minor_piece = amount_words(minor) + " " + std::string(currency.minor_plural);
  }
  if (major_piece.empty() && minor_piece.empty()) return "zero " + std::string(currency.major_plural);
  if (major_piece.empty()) return minor_piece;
  if (minor_piece.empty()) return major_piece;
  return major_piece + " " + minor_piece;
}

std::optional<std::string> parse_currency(std::string_view text) {
  for (const Currency& currency : CURRENCY_PREFIXES) {
    if (!text.starts_with(currency.prefix)) continue;
    const std::string_view amount_text = text::trim_white_space(text.substr(currency.prefix.size()));
    if (amount_text.empty()) return std::nullopt;
    const auto amount = split_amount(amount_text);
    if (!amount) return std::nullopt;
    if (!amount->scale.empty()) return scaled_reading(*amount, currency);
    return unscaled_reading(amount->number, currency);
  }
  return std::nullopt;
}

}  // namespace

std::string amount_words(std::int64_t n) {
  if (n <= 0) return number_to_words(n);
  if (n < 1000) return number_to_words_and(static_cast<text::uint128>(n));
  const std::int64_t rest = n % 1000;
  std::string out = number_to_words(n - rest);
  if (rest == 0) return out;
  if (rest < 100) return out + " and " + number_to_words(rest);
  return out + " " + number_to_words_and(static_cast<text::uint128>(rest));
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.empty()) return std::nullopt;
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view unit = text::trim_white_space(text.substr(slash + 1));
    for (const auto& [abbreviation, word] : PER_UNIT_WORDS) {
      if (unit != abbreviation) continue;
      if (auto amount = parse_currency(text::trim_white_space(text.substr(0, slash)))) {
        return *amount + " per " + std::string(word);
      }
      break;
    }
  }
  return parse_currency(text);
}

}  // namespace normwright::tn::en::money
