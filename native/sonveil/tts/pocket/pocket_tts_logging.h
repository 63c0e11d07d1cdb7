#pragma once

#include "sonveil/runtime/app_logger.h"

namespace sonveil::PocketTtsSynthesizer {

// The synthesis operations' logger (category "PocketTtsSynthesizer"), made once.
const AppLogger& synthesizerLogger();

}  // namespace sonveil::PocketTtsSynthesizer
