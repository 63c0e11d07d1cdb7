#pragma once

#include <string>

#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// Writes "[Profiling] " + line + "\n" to standard error in one write; a failed write only
// logs a warning through `logger`.
void writeProfilingLine(const std::string& line, const AppLogger& logger);

}  // namespace sonveil
