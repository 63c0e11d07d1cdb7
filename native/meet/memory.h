#pragma once

#include <exception>
#include <string>

namespace orvik::meet {

// Memory that runs out ends the program with one plain report, never an abort or a hang. By
// default the report is "out of memory" on standard error; a recording makes it an "error"
// line (its files are valid at every moment). Exit code 1. Allocates nothing.
[[noreturn]] void outOfMemory();
// Memory running out now ends a recording: the "error" line instead of the standard-error text.
void reportOutOfMemoryAsEvent();
// Whether `error` is memory running out.
bool isOutOfMemory(const std::exception_ptr& error);
// Ends the program for a failure it cannot go on from (a library it cannot load):
// "orvik-meet: <reason>" on standard error, and where memory running out is an event line, an
// "error" line with the reason too. Exit code 1.
[[noreturn]] void cannotGoOn(const std::string& reason);
// A std::bad_alloc, or a thread that cannot be made, that escapes to std::terminate goes to
// outOfMemory() instead of an abort.
void endByOutOfMemoryOnTerminate();
// A recording needs little memory but runs a dozen threads: one malloc arena instead of one per
// core (each reserves 64 MiB of address space) and 1 MiB thread stacks instead of the 8 MiB
// default keep its address space near what it uses. Call before any thread starts.
void keepAddressSpaceSmall();

}  // namespace orvik::meet
