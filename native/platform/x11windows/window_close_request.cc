#include "platform/x11windows/window_close_request.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::x11windows {
namespace {

// Windows may vanish while we look at them; such errors must not end the process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

std::vector<Window> windowList(Display* display, Window window, Atom property) {
  std::vector<Window> result;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_WINDOW && format == 32) {
      auto* windows = reinterpret_cast<Window*>(data);
      result.assign(windows, windows + count);
    }
    XFree(data);
  }
  return result;
}

std::vector<Window> children(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, window, &root, &parent, &list, &count) && list) {
    result.assign(list, list + count);
    XFree(list);
  }
  return result;
}

bool ownedBy(Display* display, Window window, Atom pidAtom, pid_t pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool match = false;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // Format-32 properties come back as longs on the client side.
    if (type == XA_CARDINAL && format == 32 && count == 1) match = *reinterpret_cast<long*>(data) == pid;
    XFree(data);
  }
  return match;
}

bool acceptsDelete(Display* display, Window window, Atom deleteAtom) {
  Atom* protocols = nullptr;
  int count = 0;
  bool found = false;
  if (XGetWMProtocols(display, window, &protocols, &count) && protocols) {
    found = std::find(protocols, protocols + count, deleteAtom) != protocols + count;
    XFree(protocols);
  }
  return found;
}

}  // namespace

CloseRequestResult requestApplicationClose(pid_t pid, const std::string& displayName) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()));
  if (!display) return CloseRequestResult::notAnApp;
  struct HandlerScope {
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    ~HandlerScope() { XSetErrorHandler(previous); }
  } handlerScope;
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
  const Atom protocolsAtom = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);

  // Top-level windows: what the window manager lists, plus the root's children and (under a
  // reparenting window manager) the clients inside their frames.
  std::vector<Window> candidates = windowList(d, root, clientList);
  for (Window top : children(d, root)) {
    candidates.push_back(top);
    for (Window inner : children(d, top)) candidates.push_back(inner);
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  bool owned = false;
  bool asked = false;
  for (Window window : candidates) {
    if (!ownedBy(d, window, pidAtom, pid)) continue;
    owned = true;
    if (!acceptsDelete(d, window, deleteAtom)) continue;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocolsAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteAtom);
    event.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(d, window, False, NoEventMask, &event)) asked = true;
  }
  XSync(d, False);
  if (!owned) return CloseRequestResult::notAnApp;
  return asked ? CloseRequestResult::accepted : CloseRequestResult::refused;
}

}  // namespace platform::x11windows
