#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces every ill-formed UTF-8 sequence with U+FFFD (one per maximal invalid subpart), for
// bytes from other programs that must become a valid JSON string.
std::string mendUtf8(std::string_view text);

}  // namespace platform
