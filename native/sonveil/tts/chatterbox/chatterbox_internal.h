#pragma once

#include <string>
#include <string_view>

// Helpers shared by the sources of this directory; not part of its interface.
namespace sonveil::chatterbox_detail {

inline std::string str(std::string_view v) { return std::string(v); }

}  // namespace sonveil::chatterbox_detail
