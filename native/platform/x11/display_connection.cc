#include "platform/x11/display_connection.h"

#include <atomic>
#include <mutex>

namespace platform::x11 {
namespace {

std::atomic<int> g_last_error{0};

int quietErrorHandler(Display*, XErrorEvent* event) {
  g_last_error.store(event->error_code);
  return 0;
}

// Xlib's own handler prints a line on standard error; the connection's exit handler below
// decides what happens next.
int quietIoErrorHandler(Display*) { return 0; }

void installHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    XSetErrorHandler(quietErrorHandler);
    XSetIOErrorHandler(quietIoErrorHandler);
  });
}

}  // namespace

std::unique_ptr<DisplayConnection> DisplayConnection::open(const std::string& name) {
  installHandlers();
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (display == nullptr) return nullptr;
  return std::unique_ptr<DisplayConnection>(new DisplayConnection(display));
}

DisplayConnection::DisplayConnection(Display* display) : display_(display) {
  // Xlib's default exit handler ends the process. Returning from ours leaves the connection
  // marked broken, so the call that found the loss and every later one fail instead.
  XSetIOErrorExitHandler(display_, &DisplayConnection::onConnectionLost, this);
}

void DisplayConnection::onConnectionLost(Display*, void* self) {
  static_cast<DisplayConnection*>(self)->lost_ = true;
}

DisplayConnection::~DisplayConnection() { XCloseDisplay(display_); }

bool DisplayConnection::poll() {
  if (lost_) return true;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
  }
  return lost_;
}

int lastErrorCode() { return g_last_error.load(); }
void clearLastError() { g_last_error.store(0); }

}  // namespace platform::x11
