#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Helpers shared by the sources of this directory; not part of its interface.
namespace sonveil::chatterbox_detail {

// Seconds elapsed since the steady-clock time point.
inline double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline std::string str(std::string_view v) { return std::string(v); }

}  // namespace sonveil::chatterbox_detail
