#pragma once

#include <cstddef>

namespace platform {

// Maps the pages of [data, data + bytes) writable ahead of use, in one call. First-touch page
// faults one by one cost far more than this (tens of microseconds each on some virtual
// machines); large buffers about to be written whole are worth it. A no-op where the kernel
// lacks it, and for small ranges.
void prefaultForWrite(void* data, std::size_t bytes);

// Whether `bytes` more of address space can be had now (under an address-space limit, say).
// For code that must not start what it cannot finish: a library that does not check its own
// allocations, or one that takes a large buffer once loaded. Reserves nothing.
bool hasAddressSpaceFor(std::size_t bytes);

}  // namespace platform
