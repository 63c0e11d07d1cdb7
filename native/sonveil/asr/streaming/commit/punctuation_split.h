#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sonveil {

// A set of punctuation marks, each one user-perceived character, matched under canonical
// equivalence (a mark written precomposed also matches its decomposed form).
class PunctuationMarks {
 public:
  explicit PunctuationMarks(const std::set<std::string>& marks);
  bool contains(std::string_view character) const;

 private:
  std::set<std::string> normalized_;
};

// A partial text cut behind its last mark.
struct PunctuationSplit {
  std::string mark;
  // The text up to and including the mark, then the white space behind it (one space when
  // there is none).
  std::string head;
  // What follows that white space.
  std::string tail;
};

// Cuts `text` behind the last of its characters that is a mark; absent when none is. White
// space is Unicode White_Space, line breaks included.
std::optional<PunctuationSplit> splitAtLastMark(std::string_view text, const PunctuationMarks& marks);

}  // namespace sonveil
