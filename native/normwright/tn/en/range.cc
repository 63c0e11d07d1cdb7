#include "normwright/tn/en/range.h"

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/cardinal.h"
#include "normwright/tn/en/clock_time.h"
#include "normwright/tn/en/date.h"
#include "normwright/tn/en/measure.h"
#include "normwright/tn/en/money.h"

namespace normwright::tn::en::range {
namespace {

bool starts_with_currency_sign(std::string_view text) {
  if (text.empty()) return false;
  const char32_t cp = text::decode_at(text, 0).value;
  return cp == U'$' || cp == U'\u00a3' || cp == U'\u00a5' || cp == U'\u20a9' || cp == U'\u20ac';
}

std::optional<std::string> joined(const std::optional<std::string>& left, std::string_view joiner,
                                  const std::optional<std::string>& right) {
  if (!left || !right) return std::nullopt;
  return text::concat(*left, joiner, *right);
}

// "1990s", "'90s": digits between an optional leading apostrophe and a final "s".
bool is_decade_text(std::string_view side) {
  if (!side.ends_with('s')) return false;
  side.remove_suffix(1);
  if (side.starts_with('\'')) side.remove_prefix(1);
  return text::all_ascii_digits(side);
}

struct Sides {
  std::string_view left;
  std::string_view right;
};

// Both trimmed sides of the first `separator`, when both are non-empty.
std::optional<Sides> split_at(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view left = text::trim_white_space(text.substr(0, at));
  const std::string_view right = text::trim_white_space(text.substr(at + 1));
  if (left.empty() || right.empty()) return std::nullopt;
  return Sides{left, right};
}

std::optional<std::string> dash_range(std::string_view l, std::string_view r) {
  if (starts_with_currency_sign(l) && starts_with_currency_sign(r)) {
    return joined(money::parse(l), " to ", money::parse(r));
  }
  if (auto both = joined(time::parse(l), " to ", time::parse(r))) return both;
  if (const auto right = measure::parse(r)) return joined(cardinal::parse(l), " to ", right);
  if (is_decade_text(l) && is_decade_text(r)) return joined(date::parse(l), " to ", date::parse(r));
  if (l.size() == 4 && text::all_ascii_digits(l) && text::all_ascii_digits(r)) {
    const std::string left = date::verbalize_year(static_cast<std::uint32_t>(*text::parse_u128_digits(l)));
    if (r.size() == 4) {
      return text::concat(left, " to ", date::verbalize_year(static_cast<std::uint32_t>(*text::parse_u128_digits(r))));
    }
    return joined(left, " to ", cardinal::parse(r));
  }
  return joined(cardinal::parse(l), " - ", cardinal::parse(r));
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (text.size() >= 4 && text.starts_with("mid-")) {
    const auto reading = date::parse(text.substr(4));
    if (!reading) return std::nullopt;
    return text::concat("mid ", *reading);
  }
  if (const auto sides = split_at(text, '+')) {
    return joined(cardinal::parse(sides->left), " plus ", cardinal::parse(sides->right));
  }
  if (const auto sides = split_at(text, 'x')) {
    if (auto both = joined(cardinal::parse(sides->left), " x ", cardinal::parse(sides->right))) return both;
  }
  const auto sides = split_at(text, '-');
  if (!sides) return std::nullopt;
  return dash_range(sides->left, sides->right);
}

}  // namespace normwright::tn::en::range
