#pragma once

#include <limits>
#include <string>

// Constants shared by the sources of this directory; not part of its interface.
namespace sonveil::vocabulary_detail {

inline constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
inline const std::string kMark = "\xE2\x96\x81";  // ▁, the word-start mark of a piece

}  // namespace sonveil::vocabulary_detail
