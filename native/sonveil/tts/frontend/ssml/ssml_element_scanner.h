#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sonveil::ssml {

// One element "<name attributes>content</name>": content holds no "<", so only the innermost
// element of nested markup is found. Byte ranges into the scanned text.
struct ElementMatch {
  std::size_t begin = 0;  // the whole element
  std::size_t end = 0;
  std::size_t attributesBegin = 0;
  std::size_t attributesEnd = 0;
  std::size_t contentBegin = 0;
  std::size_t contentEnd = 0;
};

// Every element of the given lower-case ASCII name, left to right and not overlapping, found in
// one pass over the text. Names match in any letter case; at least one white-space scalar
// separates the name from a non-empty attribute text.
std::vector<ElementMatch> findElements(std::string_view text, std::string_view name);

}  // namespace sonveil::ssml
