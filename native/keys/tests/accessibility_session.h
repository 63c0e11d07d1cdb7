#pragma once

// Test helpers: a private session bus with an accessibility bus on it, and GTK windows that
// register there (gtk_target.py).

#include <X11/Xlib.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keys_process.h"
#include "platform/testing/child_process.h"

namespace orvik::keys::testing {

// The session bus and the accessibility bus launcher, which announces its bus on the root window
// of the display in `env` and to applications on the session bus. Children started with env()
// find both.
class AccessibilitySession {
 public:
  explicit AccessibilitySession(Env env) : env_(std::move(env)), bus_(env_) {
    if (!bus_.ok()) return;
    env_["DBUS_SESSION_BUS_ADDRESS"] = bus_.address();
    launcher_ = std::make_unique<::platform::testing::ChildProcess>(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, env_);
    ok_ = announced();
  }
  bool ok() const { return ok_; }
  const Env& env() const { return env_; }

 private:
  bool announced() {
    auto display = env_.find("DISPLAY");
    if (display == env_.end() || !display->second) return false;
    Display* d = XOpenDisplay(display->second->c_str());
    if (d == nullptr) return false;
    Atom property = XInternAtom(d, "AT_SPI_BUS", False);
    bool found = false;
    for (int i = 0; i < 500 && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* bytes = nullptr;
      if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 1024, False, AnyPropertyType, &type,
                             &format, &count, &after, &bytes) == Success && bytes != nullptr) {
        XFree(bytes);
        found = count > 0;
      }
      if (!found) usleep(10000);
    }
    XCloseDisplay(d);
    return found;
  }

  Env env_;
  ::platform::testing::SessionBus bus_;
  std::unique_ptr<::platform::testing::ChildProcess> launcher_;
  bool ok_ = false;
};

// A GTK 3 window with an entry and a button on the accessibility bus, driven by the commands of
// gtk_target.py. `env` picks its display server (GDK_BACKEND and DISPLAY or WAYLAND_DISPLAY).
inline std::unique_ptr<::platform::testing::ChildProcess> gtkTarget(Env env, const std::vector<std::string>& args = {}) {
  env["NO_AT_BRIDGE"] = "0";
  env["GTK_A11Y"] = "atspi";
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(ORVIK_SOURCE_DIR) + "/native/keys/tests/gtk_target.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto app = std::make_unique<::platform::testing::ChildProcess>(argv, env);
  if (app->line() != "ready") return nullptr;
  return app;
}

}  // namespace orvik::keys::testing
