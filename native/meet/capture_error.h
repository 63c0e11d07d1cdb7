#pragma once

#include <cstdint>
#include <string>

#include "platform/base/error.h"

namespace orvik::meet {

// A failure of the tap or of the microphone; its text is what the warnings show.
class CaptureError : public platform::Error {
 public:
  explicit CaptureError(const std::string& text) : platform::Error(text, text) {}
};

// A number for each capture stream started in this process, so a track can tell when the
// sample times it gets come from a new clock (a restarted microphone, a rebuilt tap).
using CaptureClock = uint64_t;
CaptureClock nextCaptureClock();

}  // namespace orvik::meet
