#include "sonveil/text_normalization/lexical_class_tagger.h"

#include <array>
#include <string>

namespace sonveil {
namespace {

constexpr std::array<std::string_view, 19> kDeterminers = {
    "a",    "an",   "the",     "this",  "that",  "these", "those", "each",   "every",  "another",
    "any",  "some", "no",      "which", "what",  "whose", "either", "neither", "both"};
constexpr std::array<std::string_view, 7> kPossessives = {"my", "your", "his", "her", "its", "our", "their"};
constexpr std::array<std::string_view, 33> kNumbers = {
    "zero",    "one",     "two",     "three",   "four",      "five",     "six",
    "seven",   "eight",   "nine",    "ten",     "eleven",    "twelve",   "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
    "thirty",  "forty",   "fifty",   "sixty",   "seventy",   "eighty",   "ninety",
    "hundred", "thousand", "million", "billion", "several"};
constexpr std::array<std::string_view, 9> kModals = {"can",   "could", "will",  "would", "shall",
                                                     "should", "may",  "might", "must"};
constexpr std::array<std::string_view, 7> kSubjectPronouns = {"i", "you", "he", "she", "it", "we", "they"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::string_view w : words) {
    if (w == word) return true;
  }
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Trailing punctuation ends a clause: the word before it says nothing about the next one.
bool endsClause(char c) { return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?'; }

// The word before byte `wordStart`, lower-cased (ASCII), or empty when a clause ends between.
std::string previousWord(std::string_view text, std::size_t wordStart) {
  std::size_t end = std::min(wordStart, text.size());
  while (end > 0 && isBlank(text[end - 1])) --end;
  if (end == 0 || endsClause(text[end - 1])) return {};
  std::size_t begin = end;
  while (begin > 0 && !isBlank(text[begin - 1])) --begin;
  std::string word(text.substr(begin, end - begin));
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

bool isDigits(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<LexicalClass> RuleBasedLexicalClassTagger::lexicalClass(std::string_view text,
                                                                      std::size_t wordStart) const {
  const std::string before = previousWord(text, wordStart);
  if (before.empty()) return std::nullopt;
  const bool possessive = contains(kPossessives, before) || before.ends_with("'s") || before.ends_with("\u2019s");
  if (contains(kDeterminers, before) || possessive || contains(kNumbers, before) || isDigits(before)) {
    return LexicalClass::noun;
  }
  if (before == "to" || contains(kModals, before) || contains(kSubjectPronouns, before)) return LexicalClass::verb;
  return std::nullopt;
}

}  // namespace sonveil
