#include "normwright/itn/en/word.h"

#include <vector>

#include "normwright/itn/en/cardinal.h"
#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::word {
namespace {

bool is_ascii_punctuation(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::vector<std::string_view> words = text::split_white_space(text);
  if (words.size() >= 2) {
    if (const auto number = cardinal::words_to_number(words.back())) {
      std::string letters;
      bool all_letters = true;
      for (std::size_t i = 0; i + 1 < words.size() && all_letters; ++i) {
        all_letters = words[i].size() == 1 && text::is_ascii_letter(words[i][0]);
        letters += words[i];
      }
      if (all_letters) return letters + text::to_decimal(*number);
    }
  }
  if (text.size() > 1 && is_ascii_punctuation(text.back())) {
    if (const auto number = cardinal::parse_with_reading(text.substr(0, text.size() - 1),
                                                         cardinal::words_to_number)) {
      return text::concat(*number, " ", std::string_view(&text.back(), 1));
    }
  }
  return std::nullopt;
}

}  // namespace normwright::itn::en::word
