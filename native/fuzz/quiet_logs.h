#pragma once

// Readers log what they skip; at thousands of runs a second that would flood standard error
// and the system log, so harnesses that reach them keep only faults. Including this header
// (once, in a harness's only source) installs the start-up hook that does it.

#include "sonveil/runtime/app_logger.h"

namespace orvik::fuzz {

inline void quietLogs() {
  sonveil::AppLogger::setMinimumLevel(sonveil::AppLogger::Level::fault);
  sonveil::AppLogger::setMirrorsToConsole(false);
}

}  // namespace orvik::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvik::fuzz::quietLogs();
  return 0;
}
