#pragma once

namespace platform {

// The processors this process may run on (its affinity mask), at least 1. A process confined to
// two processors of a large machine gets 2, where std::thread::hardware_concurrency() counts all.
unsigned usableProcessorCount();

}  // namespace platform
