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

// Lets go of the resident pages of [data, data + bytes) that hold a file's contents as they
// are (never a page that was written, nor anonymous memory): the next read maps them again
// from the page cache. Returns the bytes let go; nothing where the kernel does not say which
// pages are which.
std::size_t releaseCleanFilePages(const void* data, std::size_t bytes);

// The same over the read-only segments of the program and its libraries (code, constants,
// symbol tables): for a long-running program once it is past start-up. Code that only loading
// ran (parsing, planning a model, linking) then no longer counts in its resident set, and
// what it keeps running comes back at its first use, a minor fault per page.
std::size_t releaseCodePages();

}  // namespace platform
