#include "normwright/tn/en/clock_time.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "normwright/text/unicode_text.h"
#include "normwright/text/wide_integer.h"
#include "normwright/tn/en/number_words.h"

namespace normwright::tn::en::time {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

constexpr std::array<Row, 12> kZones = {{
    {"e.s.t", "EST"}, {"est", "EST"}, {"p.s.t", "PST"}, {"pst", "PST"},
    {"c.s.t", "CST"}, {"cst", "CST"}, {"m.s.t", "MST"}, {"mst", "MST"},
    {"g.m.t", "GMT"}, {"gmt", "GMT"}, {"u.t.c", "UTC"}, {"utc", "UTC"},
}};

// Removes the first row that ends the text, of the rows `usable` allows, and gives its
// spoken form.
template <typename Usable>
std::optional<std::string_view> take_suffix(std::string_view& text, std::span<const Row> rows, Usable usable) {
  for (const Row& row : rows) {
    if (!usable(row.first) || !text.ends_with(row.first)) continue;
    text.remove_suffix(row.first.size());
    return row.second;
  }
  return std::nullopt;
}

std::optional<std::string_view> take_day_half(std::string_view& text) {
  static constexpr std::array<Row, 2> kDotted = {{{"a.m.", "AM"}, {"p.m.", "PM"}}};
  static constexpr std::array<Row, 2> kHalfDotted = {{{"a.m", "AM"}, {"p.m", "PM"}}};
  static constexpr std::array<Row, 2> kPlain = {{{"am", "AM"}, {"pm", "PM"}}};
  const auto any = [](std::string_view) { return true; };
  if (text.size() >= 4) {
    if (auto half = take_suffix(text, kDotted, any)) return half;
  }
  if (text.size() >= 3) {
    if (auto half = take_suffix(text, kHalfDotted, any)) return half;
  }
  if (text.size() >= 2) return take_suffix(text, kPlain, any);
  return std::nullopt;
}

std::string unit_word(std::uint32_t n, std::string_view unit) {
  return n == 1 ? std::string(unit) : text::concat(unit, "s");
}

std::optional<std::string> colon_time(std::string_view core, bool has_day_half) {
  std::vector<std::uint32_t> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = core.find(':', start);
    const auto value = parse_u32(core.substr(start, colon - start));
    if (!value) return std::nullopt;
    parts.push_back(*value);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() == 2) {
    if (parts[0] > 23 || parts[1] > 59) return std::nullopt;
    return spell_hour_minute(parts[0], parts[1], !has_day_half);
  }
  if (parts.size() == 3) {
    const auto [h, m, s] = std::array{parts[0], parts[1], parts[2]};
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return text::concat(number_to_words(h), " ", unit_word(h, "hour"), " ", number_to_words(m), " ",
                        unit_word(m, "minute"), " and ", number_to_words(s), " ", unit_word(s, "second"));
  }
  return std::nullopt;
}

}  // namespace

std::string spell_hour_minute(std::uint32_t hour, std::uint32_t minute, bool oclock) {
  if (minute >= 10) return text::concat(number_to_words(hour), " ", number_to_words(minute));
  if (minute >= 1) return text::concat(number_to_words(hour), " oh ", number_to_words(minute));
  if (oclock) return text::concat(number_to_words(hour), " o'clock");
  return number_to_words(hour);
}

std::optional<std::uint32_t> parse_u32(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  if (!text::all_ascii_digits(text)) return std::nullopt;
  const auto value = text::parse_u128_digits(text);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::string> parse(std::string_view input) {
  const std::string lower = text::to_lower_full(text::trim_white_space(input));
  std::string_view text = lower;

  std::optional<std::string_view> zone;
  if (text.size() >= 5) {
    zone = take_suffix(text, kZones, [](std::string_view) { return true; });
  } else if (text.size() >= 3) {
    zone = take_suffix(text, kZones, [](std::string_view row) { return row.size() == 3; });
  }
  text = text::trim_white_space_end(text);
  const std::optional<std::string_view> day_half = take_day_half(text);
  const std::string_view core = text::trim_white_space(text);

  std::optional<std::string> spoken;
  if (core.find(':') != std::string_view::npos) {
    spoken = colon_time(core, day_half.has_value());
  } else if (day_half) {
    const std::size_t dot = core.find('.');
    if (dot != std::string_view::npos) {
      const auto h = parse_u32(core.substr(0, dot));
      const auto m = parse_u32(core.substr(dot + 1));
      if (h && m && *h <= 23 && *m <= 59) spoken = spell_hour_minute(*h, *m, false);
    } else if (const auto h = parse_u32(core); h && *h <= 23) {
      spoken = number_to_words(*h);
    }
  }
  if (!spoken) return std::nullopt;
  if (day_half) spoken->append(" ").append(*day_half);
  if (zone) spoken->append(" ").append(*zone);
  return spoken;
}

}  // namespace normwright::tn::en::time
