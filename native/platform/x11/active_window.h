#pragma once

#include <optional>
#include <string>

#include "platform/x11/display_connection.h"

namespace platform::x11 {

struct ScreenRect {
  double x = 0, y = 0, w = 0, h = 0;
};

struct ActiveWindow {
  Window id = 0;
  // GTK application id when the window names one, else the class of WM_CLASS.
  std::optional<std::string> appId;
  std::optional<ScreenRect> frame;  // in root-window coordinates
};

// The window the window manager calls active (_NET_ACTIVE_WINDOW on the root window); nullopt
// when no window manager says so.
std::optional<ActiveWindow> activeWindow(DisplayConnection& connection);

// Whether an X window has the keyboard focus: the active window a window manager announces, or,
// without such an announcement, the server's input focus. Under XWayland a native Wayland window
// with the focus leaves both empty.
bool hasFocusedWindow(DisplayConnection& connection);

}  // namespace platform::x11
