#pragma once

namespace orvik::meet {

// Memory that runs out ends the program with one plain report, never an abort or a hang. By
// default the report is "out of memory" on standard error; a recording makes it an "error"
// line (its files are valid at every moment). Exit code 1. Allocates nothing.
[[noreturn]] void outOfMemory();
// Memory running out now ends a recording: the "error" line instead of the standard-error text.
void reportOutOfMemoryAsEvent();
// A std::bad_alloc, or a thread that cannot be made, that escapes to std::terminate goes to
// outOfMemory() instead of an abort.
void endByOutOfMemoryOnTerminate();
// A recording needs little memory but runs a dozen threads: one malloc arena instead of one per
// core (each reserves 64 MiB of address space) and 1 MiB thread stacks instead of the 8 MiB
// default keep its address space near what it uses. Call before any thread starts.
void keepAddressSpaceSmall();

}  // namespace orvik::meet
