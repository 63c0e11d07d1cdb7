#include "platform/x11/display_connection.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform::x11 {
namespace {

std::atomic<int> g_last_error{0};

int quietErrorHandler(Display*, XErrorEvent* event) {
  g_last_error.store(event->error_code);
  return 0;
}

// A lost server connection cannot be recovered by Xlib; leave quietly instead of printing.
int quietIoErrorHandler(Display*) {
  std::_Exit(1);
}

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

DisplayConnection::~DisplayConnection() { XCloseDisplay(display_); }

int lastErrorCode() { return g_last_error.load(); }
void clearLastError() { g_last_error.store(0); }

}  // namespace platform::x11
