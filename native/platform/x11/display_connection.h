#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace platform::x11 {

// One Xlib connection, closed on destruction. Opening installs process-wide handlers that keep
// protocol errors off standard error (they are only counted, see lastErrorCode()).
class DisplayConnection {
 public:
  // Opens the display named by `name` (the DISPLAY variable when empty); nullptr when it fails.
  static std::unique_ptr<DisplayConnection> open(const std::string& name = {});

  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

  Display* get() const { return display_; }
  int fd() const { return ConnectionNumber(display_); }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

 private:
  explicit DisplayConnection(Display* display) : display_(display) {}
  Display* display_;
};

// Error code of the most recent asynchronous protocol error on any connection (0 if none),
// and a way to reset it around a request whose failure matters.
int lastErrorCode();
void clearLastError();

}  // namespace platform::x11
