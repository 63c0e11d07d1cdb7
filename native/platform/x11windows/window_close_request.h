#pragma once

#include <string>
#include <sys/types.h>

namespace platform::x11windows {

enum class CloseRequestResult {
  accepted,   // at least one window of the process was asked to close
  notAnApp,   // the process owns no top-level window (also when the display's connection breaks
              // before the answer is certain)
  refused,    // none of its windows takes the window manager's close protocol
  noDisplay,  // no display could be opened: as notAnApp, with the cause to tell
};

// Asks the application that is process `pid` to quit, the way a window manager's close
// button does: a WM_DELETE_WINDOW client message to each of its top-level windows
// (found by _NET_WM_PID) that lists that protocol. `displayName` empty means $DISPLAY.
CloseRequestResult requestApplicationClose(pid_t pid, const std::string& displayName = "");

}  // namespace platform::x11windows
