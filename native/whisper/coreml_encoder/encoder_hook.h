#pragma once

// whisper.cpp is built with its Core ML encoder hook switched on (fallback allowed) and calls
// whisper_coreml_init / whisper_coreml_free / whisper_coreml_encode, which this library defines
// over our model runtime. The hook stays disarmed until the program asks for the compiled
// encoder: a disarmed init refuses every folder, so the library falls back to its own encoder.

#include <functional>
#include <string>

#include "whisper/coreml_encoder/coreml_encoder.h"

namespace pelk::encoder_hook {

struct Expectation {
  EncoderShape shape;
  // Receives one line (ending in a line feed) for every folder refused and every failed encode.
  std::function<void(const std::string&)> log;
};

// From now on init loads the folder it is given and keeps it only when it fits `expectation`.
void arm(Expectation expectation);
void disarm();

// Whether an encode has failed since the last call (its states were zeroed, since the library
// cannot be told); clears the mark.
bool takeFailure();

// Threads the runtime's matrix products may use.
void setThreads(int threads);

}  // namespace pelk::encoder_hook
