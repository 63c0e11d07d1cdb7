#include "normwright/itn/en/punctuation.h"

#include <utility>
#include <vector>

#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::punctuation {
namespace {

const std::vector<std::pair<std::string_view, std::string_view>>& PUNCTUATION() {
  static const std::vector<std::pair<std::string_view, std::string_view>> list = {
      {"exclamation point", "!"}, {"exclamation mark", "!"}, {"question mark", "?"},
      {"open parenthesis", "("},  {"close parenthesis", ")"}, {"left parenthesis", "("},
      {"right parenthesis", ")"}, {"open bracket", "["},     {"close bracket", "]"},
      {"left bracket", "["},      {"right bracket", "]"},    {"open brace", "{"},
      {"close brace", "}"},       {"left brace", "{"},       {"right brace", "}"},
      {"double quote", "\""},     {"single quote", "'"},     {"forward slash", "/"},
      {"back slash", "\\"},       {"period", "."},           {"dot", "."},
      {"comma", ","},             {"colon", ":"},            {"semicolon", ";"},
      {"hyphen", "-"},            {"dash", "-"},             {"ellipsis", "..."},
      {"ampersand", "&"},         {"asterisk", "*"},         {"at sign", "@"},
      {"hash", "#"},              {"percent", "%"},          {"plus", "+"},
      {"equals", "="},            {"tilde", "~"},            {"underscore", "_"},
      {"pipe", "|"},              {"slash", "/"},
  };
  return list;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string lower = text::to_lower_full(input);
  const std::string_view name = text::trim_white_space(lower);
  for (const auto& [spoken, symbol] : PUNCTUATION()) {
    if (name == spoken) return std::string(symbol);
  }
  return std::nullopt;
}

}  // namespace normwright::itn::en::punctuation
