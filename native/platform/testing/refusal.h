#pragma once

#include <stdexcept>
#include <string>

namespace platform::testing {

// The message an action is refused with (std::invalid_argument), or "(accepted)" when it runs.
template <typename Action>
std::string refusal(Action&& action) {
  try {
    action();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(accepted)";
}

}  // namespace platform::testing
