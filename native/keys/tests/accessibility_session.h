#pragma once

// Test helpers: a private session bus with an accessibility bus on it, and GTK windows that
// register there (gtk_target.py).

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keys_process.h"
#include "platform/testing/child_process.h"

namespace orvik::keys::testing {

// The session bus and the accessibility bus launcher, which announces its bus to applications on
// the session bus (and, outside a Wayland session, on the root window of the display in `env`).
// Children started with env() find both.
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
  // The launcher owns org.a11y.Bus on the session bus once the accessibility bus is up (it is
  // announced on an X display only outside a Wayland session).
  bool announced() {
    const std::string ask = "DBUS_SESSION_BUS_ADDRESS='" + bus_.address() +
                            "' /usr/bin/dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                            "org.a11y.Bus.GetAddress >/dev/null 2>&1";
    const auto deadline = std::chrono::steady_clock::now() + ::platform::testing::kStartUpWait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::system(ask.c_str()) == 0) return true;
      usleep(10000);
    }
    return false;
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
