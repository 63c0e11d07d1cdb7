#include "normwright/tn/en/whitelist.h"

#include <unordered_map>
#include <vector>

#include "normwright/text/unicode_text.h"

namespace normwright::tn::en::whitelist {
namespace {

const std::unordered_map<std::string_view, std::string_view>& WHITELIST() {
  static const std::unordered_map<std::string_view, std::string_view> table = {
      {"Dr.", "doctor"},        {"Dr", "doctor"},          {"Mrs.", "misses"},
      {"Mrs", "misses"},        {"Mr.", "mister"},         {"Mr", "mister"},
      {"Ms.", "miss"},          {"Ms", "miss"},            {"St.", "saint"},
      {"St", "saint"},          {"Prof.", "professor"},    {"Jr.", "junior"},
      {"Sr.", "senior"},        {"Gen.", "general"},       {"Gov.", "governor"},
      {"Sgt.", "sergeant"},     {"Capt.", "captain"},      {"Lt.", "lieutenant"},
      {"Rev.", "reverend"},     {"e.g.", "for example"},   {"i.e.", "that is"},
      {"etc.", "et cetera"},    {"vs.", "versus"},         {"vs", "versus"},
      {"ft.", "feet"},          {"in.", "inches"},         {"oz.", "ounces"},
      {"lb.", "pounds"},        {"lbs.", "pounds"},        {"Ave.", "avenue"},
      {"Blvd.", "boulevard"},   {"Dept.", "department"},   {"Inc.", "incorporated"},
      {"Corp.", "corporation"}, {"Ltd.", "limited"},       {"Co.", "company"},
      {"No.", "number"},        {"approx.", "approximately"}, {"tv", "TV"},
      {"ssn", "SSN"},           {"401(k)", "four oh one k"},
  };
  return table;
}

// "U.S.A." "USA": two or more single capital letters between dots and spaces.
std::optional<std::string> merge_initials(std::string_view text) {
  std::string letters;
  std::size_t pieces = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '.' && text[i] != ' ') continue;
    const std::string_view piece = text.substr(start, i - start);
    start = i + 1;
    if (piece.empty()) continue;
    if (piece.size() != 1 || !text::is_ascii_upper(piece[0])) return std::nullopt;
    letters += piece;
    ++pieces;
  }
  if (pieces < 2) return std::nullopt;
  return letters;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string_view text = text::trim_white_space(input);
  const auto found = WHITELIST().find(text);
  if (found != WHITELIST().end()) return std::string(found->second);
  if (text.find('.') == std::string_view::npos) return std::nullopt;
  return merge_initials(text);
}

}  // namespace normwright::tn::en::whitelist
