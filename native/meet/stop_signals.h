#pragma once

#include <functional>

namespace orvik::meet {

// SIGTERM and SIGINT, the way the application stops a command. The program holds them back
// (blocked, so one that comes stays pending) from before its libraries load until the command
// says what they do: catchStopSignals() makes them wait, handled, until watchStopSignals()
// hands them to its callback; releaseStopSignals() lets them end the process as usual.
void holdStopSignals();
void catchStopSignals();
void releaseStopSignals();
// Calls `onSignal` on a thread of its own with the number of each stop signal, those caught
// since catchStopSignals() included. Once per process.
void watchStopSignals(std::function<void(int signal)> onSignal);
// Ends the process as the signal would have without a handler.
[[noreturn]] void endBySignal(int signal);

}  // namespace orvik::meet
