#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sonveil {

// Cuts a phoneme string into pieces of at most a given number of units, preferring to cut just
// after white space or a boundary punctuation mark.
struct PhonemeChunker {
  // , . ; : ! ? … —
  static const std::set<char32_t>& defaultBoundaryPunctuation();

  // Units are Unicode scalars (countsUnicodeScalars) or user-perceived characters. Each chunk is
  // non-empty, trimmed of white space and at most maxLength units long; a limit below 1 counts
  // as 1. Only white space is dropped.
  static std::vector<std::string> chunk(std::string_view text, int maxLength,
                                        const std::set<char32_t>& boundaryPunctuation,
                                        bool countsUnicodeScalars);
};

}  // namespace sonveil
