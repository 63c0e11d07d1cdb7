#pragma once

// Readers log what they skip; at thousands of runs a second that would flood standard error
// and the system log, so harnesses that reach them keep only faults.

#include "sonveil/runtime/app_logger.h"

namespace orvik::fuzz {

inline void quietLogs() {
  sonveil::AppLogger::setMinimumLevel(sonveil::AppLogger::Level::fault);
  sonveil::AppLogger::setMirrorsToConsole(false);
}

}  // namespace orvik::fuzz
