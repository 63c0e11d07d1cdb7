#include "platform/x11/active_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <climits>

namespace platform::x11 {
namespace {

std::optional<std::string> textProperty(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &bytes) != Success || bytes == nullptr) {
    return std::nullopt;
  }
  std::string value(reinterpret_cast<const char*>(bytes), count);
  XFree(bytes);
  if (format != 8 || value.empty()) return std::nullopt;
  return value;
}

}  // namespace

bool hasFocusedWindow(DisplayConnection& connection) {
  Display* d = connection.get();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(d, connection.root(), connection.atom("_NET_ACTIVE_WINDOW"), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &bytes) == Success &&
      type == XA_WINDOW) {
    const bool active = bytes != nullptr && count == 1 && format == 32 &&
                        *reinterpret_cast<long*>(bytes) != 0;
    if (bytes) XFree(bytes);
    return active;
  }
  if (bytes) XFree(bytes);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus != None && focus != PointerRoot;
}

std::optional<ActiveWindow> activeWindow(DisplayConnection& connection) {
  Display* d = connection.get();
  clearLastError();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(d, connection.root(), connection.atom("_NET_ACTIVE_WINDOW"), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &bytes) != Success ||
      bytes == nullptr) {
    return std::nullopt;
  }
  Window w = count == 1 && format == 32 ? static_cast<Window>(*reinterpret_cast<long*>(bytes)) : 0;
  XFree(bytes);
  if (w == 0) return std::nullopt;

  ActiveWindow out;
  out.id = w;
  out.appId = textProperty(d, w, connection.atom("_GTK_APPLICATION_ID"));
  if (!out.appId) {
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint)) {
      if (hint.res_class && *hint.res_class) out.appId = std::string(hint.res_class);
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  if (XGetWindowAttributes(d, w, &attributes) &&
      XTranslateCoordinates(d, w, connection.root(), 0, 0, &x, &y, &child)) {
    out.frame = ScreenRect{static_cast<double>(x), static_cast<double>(y),
                           static_cast<double>(attributes.width),
                           static_cast<double>(attributes.height)};
  }
  XSync(d, False);
  if (lastErrorCode() == BadWindow) return std::nullopt;  // stale property of a closed window
  return out;
}

}  // namespace platform::x11
