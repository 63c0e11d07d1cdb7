#pragma once

#include "platform/testing/temp_dir.h"

namespace sonveil::testing {

using TempDir = platform::testing::TempDir;

}  // namespace sonveil::testing
