#pragma once

#include <cstddef>
#include <string>

namespace orvik::calendar {

// The first `limit` user-perceived characters (extended grapheme clusters) of UTF-8 text,
// never cutting inside one.
std::string graphemePrefix(const std::string& utf8, std::size_t limit);

}  // namespace orvik::calendar
