#include "normwright/itn/en/telephone.h"

#include <array>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::telephone {
namespace {

using cardinal::words_to_number;
using text::int128;

constexpr std::array<std::string_view, 10> kTeenWords = {
    "ten", "eleven", "twelve", "thirteen", "fourteen",
    "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> kTensWords = {
    "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<std::string_view, 10> kScaleWords = {
    "lakh", "crore", "hundred", "thousand", "million",
    "billion", "trillion", "quadrillion", "quintillion", "sextillion"};
constexpr std::array<std::string_view, 8> kCapitalGroups = {
    "rx", "rtx", "gtx", "amd", "cpu", "gpu", "usb", "hdmi"};

bool is_phone_word(std::string_view word) {
  return word_to_digit(word) || word == "double" || word == "triple" || is_teen_word(word) ||
         is_tens_word(word);
}

std::string pair_text(std::string_view a, std::string_view b) {
  std::string out(a);
  out.push_back(' ');
  out.append(b);
  return out;
}

std::string repeated(const std::string& digits, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += digits;
  return out;
}

std::string join_words(const std::vector<std::string_view>& words, std::size_t start) {
  std::string out;
  for (std::size_t i = start; i < words.size(); ++i) {
    if (i > start) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

// "double five" "55", "double twenty" "2020": the next word's digits twice.
std::optional<std::string> doubled(std::string_view next) {
  if (const auto digit = word_to_digit(next)) return repeated(std::string(1, *digit), 2);
  if (const auto number = words_to_number(next)) return repeated(text::to_decimal(*number), 2);
  return std::nullopt;
}

// The digits of one piece of a dotted number: like the digit reader, without "triple", and a
// pair that reads is always taken as a pair.
std::string dotted_piece_digits(std::string_view piece) {
  const std::vector<std::string_view> words = text::split_white_space(piece);
  std::string digits;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool has_next = i + 1 < words.size();
    if (words[i] == "double" && has_next) {
      if (auto twice = doubled(words[i + 1])) {
        digits += *twice;
        ++i;
        continue;
      }
    }
    if (const auto digit = word_to_digit(words[i])) {
      digits.push_back(*digit);
      continue;
    }
    if (has_next) {
      if (const auto pair = words_to_number(pair_text(words[i], words[i + 1]))) {
        digits += text::to_decimal(*pair);
        ++i;
        continue;
      }
    }
    if (const auto single = words_to_number(words[i])) digits += text::to_decimal(*single);
  }
  return digits;
}

std::optional<std::string> dotted_groups(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find(" dot ", start);
    std::string digits = dotted_piece_digits(text.substr(start, dot - start));
    if (digits.empty()) return std::nullopt;
    pieces.push_back(std::move(digits));
    if (dot == std::string_view::npos) break;
    start = dot + 5;
  }
  if (pieces.size() < 2) return std::nullopt;
  return text::join(pieces, ".");
}

std::optional<std::string> social_security_number(std::string_view lower, std::string_view caller) {
  const std::size_t at = lower.find("ssn");
  std::string_view rest = text::trim_white_space_start(lower.substr(at + 3));
  if (rest.starts_with("is ")) rest.remove_prefix(3);
  const auto digits = parse_digit_sequence_with_double(rest);
  if (!digits || digits->size() < 9) return std::nullopt;

  std::string keyword = "ssn";
  for (std::size_t i = 0; i + 3 <= caller.size(); ++i) {
    if (text::equals_ascii_ignore_case(caller.substr(i, 3), "ssn")) {
      keyword = caller.substr(i, 3);
      break;
    }
  }
  std::string out;
  const std::string_view before = text::trim_white_space(lower.substr(0, at));
  if (!before.empty()) {
    out.append(before);
    out.push_back(' ');
  }
  out += keyword + " is " + digits->substr(0, 3) + "-" + digits->substr(3, 2) + "-" + digits->substr(5, 4);
  return out;
}

bool is_single_letter(std::string_view word) {
  return word.size() == 1 && text::is_ascii_lower(word[0]) && word != "o";
}

std::string letters_as_written(const std::string& letters) {
  return should_uppercase_abbrev(letters) ? text::ascii_upper(letters) : letters;
}

// "r t x forty ninety" "RTX 4090", "u s b three" "USB 3", "one a two b" "1a2b".
std::optional<std::string> letter_code(std::string_view caller) {
  const std::vector<std::string_view> original = text::split_white_space(caller);
  std::vector<std::string> words;
  for (std::string_view word : original) words.push_back(text::to_lower_full(word));
  if (words.size() < 2) return std::nullopt;

  bool has_letter = false;
  bool has_number_word = false;
  bool compact = word_to_digit(words[0]).has_value();
  for (const std::string& word : words) {
    const bool letter = is_single_letter(word);
    const bool number_word = word_to_digit(word) || is_teen_word(word) || is_tens_word(word);
    has_letter = has_letter || letter;
    has_number_word = has_number_word || number_word;
    if (!letter && !number_word) compact = false;
  }
  if (!has_letter || !has_number_word) return std::nullopt;

  std::string out;
  std::string pending;
  bool after_number = false;
  const auto space_unless_there = [&] {
    if (!out.empty() && out.back() != ' ') out.push_back(' ');
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (is_single_letter(word)) {
      pending += word;
      continue;
    }
    if (!pending.empty()) {
      const bool spaced = !compact && !after_number;
      if (spaced) space_unless_there();
      out += letters_as_written(pending);
      if (spaced && pending != "x") out.push_back(' ');
      pending.clear();
      after_number = false;
    }
    if (i + 1 < words.size()) {
      const std::string& next = words[i + 1];
      std::optional<int128> value;
      const auto tens = cardinal::tens_value(word);
      if (tens && is_tens_word(next)) {
        value = (*tens / 10) * 1000 + *cardinal::tens_value(next);
      } else if (is_teen_word(word) && is_tens_word(next)) {
        value = *cardinal::ones_value(word) * 100 + *cardinal::tens_value(next);
      } else if (tens) {
        const auto pair = words_to_number(pair_text(word, next));
        if (pair && *pair > *tens) value = pair;
      }
      if (value) {
        out += text::to_decimal(*value);
        after_number = true;
        ++i;
        continue;
      }
    }
    if (const auto digit = word_to_digit(word)) {
      out.push_back(*digit);
      after_number = true;
      continue;
    }
    if (const auto number = words_to_number(word); number && *number >= 10 && *number <= 99) {
      out += text::to_decimal(*number);
      after_number = true;
      continue;
    }
    space_unless_there();
    out.append(original[i]);
    after_number = false;
  }
  out += letters_as_written(pending);
  if (out.empty() || out == caller) return std::nullopt;
  return out;
}

// Telephone grouping of N digits.
std::string group_digits(const std::string& d) {
  const std::size_t n = d.size();
  if (n <= 3) return d;
  if (n == 7) return d.substr(0, 3) + "-" + d.substr(3);
  if (n == 10) return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
  if (n == 11) return d.substr(0, 1) + " " + d.substr(1, 3) + "-" + d.substr(4, 3) + "-" + d.substr(7);
  if (n >= 12) {
    return d.substr(0, 3) + " " + d.substr(3, 4) + " " + d.substr(7, n - 11) + " " + d.substr(n - 4);
  }
  return d.substr(0, 3) + "-" + d.substr(3);  // 4, 5, 6, 8 and 9 digits
}

}  // namespace

std::optional<char> word_to_digit(std::string_view word) { return cardinal::single_digit_char(word); }
bool is_teen_word(std::string_view word) { return contains(kTeenWords, word); }
bool is_tens_word(std::string_view word) { return contains(kTensWords, word); }
bool should_uppercase_abbrev(std::string_view letters) { return contains(kCapitalGroups, letters); }

std::optional<std::string> parse_digit_sequence_with_double(std::string_view text) {
  const std::vector<std::string_view> words = text::split_white_space(text);
  std::string digits;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool has_next = i + 1 < words.size();
    if (words[i] == "double" && has_next) {
      if (auto twice = doubled(words[i + 1])) {
        digits += *twice;
        ++i;
        continue;
      }
    }
    if (words[i] == "triple" && has_next) {
      if (const auto digit = word_to_digit(words[i + 1])) {
        digits += repeated(std::string(1, *digit), 3);
        ++i;
        continue;
      }
    }
    if (const auto digit = word_to_digit(words[i])) {
      digits.push_back(*digit);
      continue;
    }
    const auto value = words_to_number(words[i]);
    if (!value) continue;
    if (has_next) {
      const auto pair = words_to_number(pair_text(words[i], words[i + 1]));
      if (pair && *pair != *value) {
        digits += text::to_decimal(*pair);
        ++i;
        continue;
      }
    }
    digits += text::to_decimal(*value);
  }
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::optional<std::string> parse_phone_number(std::string_view text) {
  const bool plus = text.size() > 4 && text.starts_with("plus ");
  std::string code;
  std::string rest(text);
  if (plus) {
    const std::vector<std::string_view> w = text::split_white_space(text.substr(5));
    std::size_t consumed = 0;
    const auto first_digit = w.empty() ? std::nullopt : word_to_digit(w[0]);
    std::optional<int128> tens_pair;
    if (w.size() >= 2 && is_tens_word(w[0])) {
      tens_pair = words_to_number(pair_text(w[0], w[1]));
      if (tens_pair && (*tens_pair < 10 || *tens_pair > 999)) tens_pair.reset();
    }
    if (tens_pair) {
      code = text::to_decimal(*tens_pair);
      consumed = 2;
    } else if (first_digit) {
      code = std::string(1, *first_digit);
      consumed = 1;
      if (w.size() >= 2) {
        if (const auto second = word_to_digit(w[1])) {
          code.push_back(*second);
          consumed = 2;
        }
      }
    } else if (!w.empty() && is_tens_word(w[0])) {
      const auto value = words_to_number(w[0]);
      if (value && *value >= 10 && *value <= 99) {
        code = text::to_decimal(*value);
        consumed = 1;
      }
    }
    if (consumed > 0) {
      // The words after the code, not a search for them: a search could start at an earlier
      // occurrence and read the code's digits twice.
      rest = join_words(w, consumed);
      if (rest.empty()) return std::nullopt;
    }
  }
  const auto digits = parse_digit_sequence_with_double(rest);
  if (!digits) return std::nullopt;
  if (!plus && digits->size() <= 2) return std::nullopt;
  const std::string grouped = group_digits(*digits);
  if (code.empty()) return grouped;
  return "+" + code + " " + grouped;
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view caller = text::trim_white_space(input);
  const std::string lower_text = text::to_lower_full(caller);
  const std::string_view lower = lower_text;

  if (lower.find(',') != std::string_view::npos || lower.find(" point ") != std::string_view::npos) {
    return std::nullopt;
  }
  if (lower.find(" dot ") != std::string_view::npos) return dotted_groups(lower);
  if (lower.find("ssn") != std::string_view::npos) return social_security_number(lower, caller);
  if (auto code = letter_code(caller)) return code;

  bool phone_word = false;
  for (std::string_view word : text::split_white_space(lower)) {
    if (contains(kScaleWords, word)) return std::nullopt;
    phone_word = phone_word || is_phone_word(word);
  }
  if (!phone_word) return std::nullopt;
  return parse_phone_number(lower);
}

}  // namespace normwright::itn::en::telephone
