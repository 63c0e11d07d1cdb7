#include "normwright/tn/en/number_words.h"

#include <array>
#include <utility>
#include <vector>

#include "normwright/text/unicode_text.h"

namespace normwright::tn::en {
namespace {

constexpr std::array<const char*, 20> CARDINAL_UNITS = {
    "zero",    "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};

// Indexed by the tens digit; 0 and 1 are never used.
constexpr std::array<const char*, 10> CARDINAL_TENS = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

constexpr std::uint64_t kE3 = 1000;
constexpr std::array<std::pair<std::uint64_t, const char*>, 6> CARDINAL_SCALES = {{
    {kE3 * kE3 * kE3 * kE3 * kE3 * kE3, "quintillion"},
    {kE3 * kE3 * kE3 * kE3 * kE3, "quadrillion"},
    {kE3 * kE3 * kE3 * kE3, "trillion"},
    {kE3 * kE3 * kE3, "billion"},
    {kE3 * kE3, "million"},
    {kE3, "thousand"},
}};

// 10^21: the first value whose top group would need a scale word above "quintillion".
constexpr text::uint128 kSextillion = static_cast<text::uint128>(kE3 * kE3 * kE3 * kE3 * kE3 * kE3) * kE3;

// Appends the scale groups of `magnitude` and returns what is left below a thousand.
text::uint128 push_scale_groups(text::uint128 magnitude, std::vector<std::string>& pieces) {
  for (const auto& [value, word] : CARDINAL_SCALES) {
    if (magnitude >= value) {
      pieces.push_back(chunk_to_words(static_cast<std::uint32_t>(magnitude / value)) + " " + word);
      magnitude %= value;
    }
  }
  return magnitude;
}

}  // namespace

std::string chunk_to_words(std::uint32_t n) {
  std::vector<std::string> words;
  if (n >= 100) {
    words.emplace_back(CARDINAL_UNITS[(n / 100) % 10]);
    words.emplace_back("hundred");
  }
  const std::uint32_t r = n % 100;
  if (r >= 20) {
    words.emplace_back(CARDINAL_TENS[r / 10]);
    if (r % 10 != 0) words.emplace_back(CARDINAL_UNITS[r % 10]);
  } else if (r >= 1) {
    words.emplace_back(CARDINAL_UNITS[r]);
  }
  return text::join(words, " ");
}

std::string number_to_words(std::int64_t n) {
  if (n == 0) return "zero";
  // Unsigned negation keeps the true magnitude of the most negative value.
  const std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::vector<std::string> pieces;
  const text::uint128 rest = push_scale_groups(magnitude, pieces);
  if (rest > 0) pieces.push_back(chunk_to_words(static_cast<std::uint32_t>(rest)));
  std::string out = text::join(pieces, " ");
  return n < 0 ? "minus " + out : out;
}

std::string number_to_words_and(text::uint128 n) {
  if (n == 0) return "zero";
  if (n >= kSextillion) return spell_digits(text::to_decimal(n));
  std::vector<std::string> pieces;
  const auto rest = static_cast<std::uint32_t>(push_scale_groups(n, pieces));
  if (rest > 0) {
    if (rest < 100) {
      pieces.push_back(chunk_to_words(rest));
    } else if (rest % 100 == 0) {
      pieces.push_back(std::string(CARDINAL_UNITS[rest / 100]) + " hundred");
    } else {
      pieces.push_back(std::string(CARDINAL_UNITS[rest / 100]) + " hundred and " +
                       chunk_to_words(rest % 100));
    }
  }
  return text::join(pieces, " ");
}

std::string spell_digits(std::string_view digits) {
  std::string out;
  for (char c : digits) {
    if (!text::is_ascii_digit(c)) continue;
    if (!out.empty()) out.push_back(' ');
    out.append(CARDINAL_UNITS[static_cast<std::size_t>(c - '0')]);
  }
  return out;
}

}  // namespace normwright::tn::en
