#include "platform/base/processors.h"

#include <sched.h>

#include <thread>
#include <vector>

namespace platform {

unsigned usableProcessorCount() {
  // Machines with more processors than a cpu_set_t holds need a larger mask.
  for (int size = CPU_SETSIZE; size <= 1 << 16; size *= 2) {
    std::vector<unsigned char> storage(CPU_ALLOC_SIZE(size));
    auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
    if (sched_getaffinity(0, storage.size(), set) == 0) {
      const int count = CPU_COUNT_S(storage.size(), set);
      return count > 0 ? static_cast<unsigned>(count) : 1u;
    }
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1u;
}

}  // namespace platform
