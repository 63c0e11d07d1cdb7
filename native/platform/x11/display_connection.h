#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace platform::x11 {

// One Xlib connection, closed on destruction. Opening installs process-wide handlers that keep
// protocol errors off standard error (they are only counted, see lastErrorCode()).
//
// A connection whose server goes away does not end the process: Xlib marks it broken and every
// later call on it fails at once. lost() then says so; the owner drops the connection and opens
// a new one when the display is back.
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

  // Whether the server connection broke. Only a call that reads or writes the connection finds
  // out; poll() does so without waiting.
  bool lost() const { return lost_; }
  // Reads what the server has sent without waiting (a closed connection is found lost here) and
  // throws away the events of a connection nobody reads events from, keeping its keyboard
  // mapping current. Returns lost().
  bool poll();

 private:
  explicit DisplayConnection(Display* display);
  static void onConnectionLost(Display*, void* self);

  Display* display_;
  bool lost_ = false;
};

// Error code of the most recent asynchronous protocol error on any connection (0 if none),
// and a way to reset it around a request whose failure matters.
int lastErrorCode();
void clearLastError();

}  // namespace platform::x11
