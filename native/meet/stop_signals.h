#pragma once

#include <functional>

namespace orvik::meet {

// SIGTERM and SIGINT, the way the application stops a command: from the call of
// catchStopSignals() on they no longer end the process; they wait until watchStopSignals()
// hands them to its callback.
void catchStopSignals();
// Calls `onSignal` on a thread of its own with the number of each stop signal, those caught
// since catchStopSignals() included. Once per process.
void watchStopSignals(std::function<void(int signal)> onSignal);
// Ends the process as the signal would have without a handler.
[[noreturn]] void endBySignal(int signal);

}  // namespace orvik::meet
