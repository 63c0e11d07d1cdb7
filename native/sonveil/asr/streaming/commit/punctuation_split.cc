#include "sonveil/asr/streaming/commit/punctuation_split.h"

#include <algorithm>
#include <vector>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

// A character is white space only when every scalar of it is: a space that carries a combining
// mark shows as that mark.
bool isWhiteSpaceCharacter(const std::string& character) {
  const std::u32string scalars = unicode::scalars(character);
  return !scalars.empty() && std::all_of(scalars.begin(), scalars.end(), unicode::isWhiteSpace);
}

std::string joined(const std::vector<std::string>& characters, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) out += characters[i];
  return out;
}

}  // namespace

PunctuationMarks::PunctuationMarks(const std::set<std::string>& marks) {
  for (const std::string& mark : marks) normalized_.insert(unicode::nfc(mark));
}

bool PunctuationMarks::contains(std::string_view character) const {
  return normalized_.contains(unicode::nfc(character));
}

std::optional<PunctuationSplit> splitAtLastMark(std::string_view text, const PunctuationMarks& marks) {
  const std::vector<std::string> characters = unicode::characters(text);
  std::size_t p = characters.size();
  while (p > 0 && !marks.contains(characters[p - 1])) --p;
  if (p == 0) return std::nullopt;

  const std::size_t after = p;  // just behind the mark
  std::size_t g = after;
  while (g < characters.size() && isWhiteSpaceCharacter(characters[g])) ++g;
  // No white space behind the mark: one space.
  const std::string separator = g > after ? joined(characters, after, g) : std::string(1, ' ');

  PunctuationSplit split;
  split.mark = characters[p - 1];
  split.head = joined(characters, 0, after);
  split.head += separator;
  split.tail = joined(characters, g, characters.size());
  return split;
}

}  // namespace sonveil
