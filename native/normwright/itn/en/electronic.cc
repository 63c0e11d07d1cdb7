#include "normwright/itn/en/electronic.h"

#include <array>
#include <utility>
#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/itn/en/spoken_words.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::electronic {
namespace {

using Words = std::vector<std::string_view>;

constexpr std::array<std::string_view, 39> kStopWords = {
    "or",   "an",   "is",    "in",   "on",   "at",    "to",    "of",     "by",     "as",
    "it",   "be",   "do",    "and",  "the",  "for",   "but",   "not",    "are",    "was",
    "has",  "had",  "did",   "may",  "can",  "with",  "from",  "this",   "that",   "were",
    "been", "have", "does",  "will", "would", "could", "might", "shall", "should"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kProtocolPrefixes = {{
    {"h t t p s colon slash slash ", "https://"},
    {"h t t p colon slash slash ", "http://"},
    {"https colon slash slash ", "https://"},
    {"http colon slash slash ", "http://"},
}};

constexpr std::array<std::string_view, 3> kWwwPrefixes = {"w w w dot ", "w w w. ", "w w w . "};

std::optional<std::string_view> domain_separator(std::string_view lower) {
  if (lower == "dot") return ".";
  if (lower == "dash" || lower == "hyphen") return "-";
  if (lower == "slash") return "/";
  if (lower == "colon") return ":";
  return std::nullopt;
}

// The words from `first` on joined by single spaces, after one space when `out` has text.
std::string keep_rest(std::string out, const Words& words, std::size_t first) {
  for (std::size_t i = first; i < words.size(); ++i) {
    if (!out.empty()) out.push_back(' ');
    out.append(words[i]);
  }
  return out;
}

// The local part of an e-mail address: digit words (a lone "o" too) become digits, separator
// words characters, other words stay; a word after a dotted word ("e.g.") keeps a space.
std::string local_part(std::string_view text) {
  const Words words = text::split_white_space(text);
  std::string out;
  bool after_dotted_word = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::string lower = text::to_lower_full(word);
    std::string_view piece = word;
    std::string owned;
    bool separator = false;
    if (const auto digit = cardinal::single_digit_char(lower)) {
      owned.assign(1, *digit);
      piece = owned;
    } else if (lower == "dot" && i == 0) {
      owned = text::concat(word, " ");
      piece = owned;
    } else if (lower == "dot") {
      separator = true;
      piece = ".";
    } else if (lower == "dash" || lower == "hyphen") {
      separator = true;
      piece = "-";
    } else if (lower == "underscore") {
      separator = true;
      piece = "_";
    }
    if (!separator && after_dotted_word) out.push_back(' ');
    out.append(piece);
    after_dotted_word = word.size() >= 2 && word.find('.') != std::string_view::npos;
  }
  return out;
}

}  // namespace

std::string parse_domain_part_with_case(std::string_view text) {
  const Words words = text::split_white_space(text);
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::string lower = text::to_lower_full(word);
    if (contains(kStopWords, lower)) return keep_rest(std::move(out), words, i);
    if (const auto separator = domain_separator(lower)) {
      out.append(*separator);
      continue;
    }
    std::optional<char> c;
    if (word.size() == 1 && (text::is_ascii_letter(word[0]) || text::is_ascii_digit(word[0]))) {
      c = word[0];
    } else {
      c = cardinal::single_digit_char(lower);
    }
    if (c) {
      // A spelled letter before a word joins it: "x box" "xbox", "X Box" "xBox".
      if (text::is_ascii_letter(*c) && i + 1 < words.size()) {
        const std::string_view next = words[i + 1];
        if (next.size() > 1 && text::all_ascii_letters(next) && !domain_separator(text::ascii_lower(next))) {
          out.push_back(text::ascii_lower(*c));
          out.append(next);
          ++i;
          continue;
        }
      }
      out.push_back(*c);
      continue;
    }
    if (text::all_ascii_letters(word)) {
      out.append(word);
      continue;
    }
    return keep_rest(std::move(out), words, i);
  }
  return out;
}

std::optional<std::string> parse(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  // Positions are found in the lower-cased text and cut the caller's text at the same character.
  const text::MappedLower mapped = text::to_lower_mapped(trimmed);
  const std::string_view lower = mapped.lower;
  const auto caller_from = [&](std::size_t lower_pos) { return trimmed.substr(mapped.original_offset(lower_pos)); };

  if (const std::size_t at = lower.find(" at "); at != std::string_view::npos) {
    if (lower.find(" dot ", at + 4) != std::string_view::npos) {
      const std::string_view before = trimmed.substr(0, mapped.original_offset(at));
      return text::concat(local_part(before), "@", parse_domain_part_with_case(caller_from(at + 4)));
    }
  }
  for (const auto& [spoken, written] : kProtocolPrefixes) {
    if (lower.starts_with(spoken)) return text::concat(written, parse_domain_part_with_case(caller_from(spoken.size())));
  }
  for (std::string_view spoken : kWwwPrefixes) {
    if (lower.starts_with(spoken)) return text::concat("www.", parse_domain_part_with_case(caller_from(spoken.size())));
  }
  if (lower.find(" dot ") != std::string_view::npos) {
    std::string domain = parse_domain_part_with_case(trimmed);
    if (domain.find('.') != std::string::npos) return domain;
  }
  return std::nullopt;
}

}  // namespace normwright::itn::en::electronic
