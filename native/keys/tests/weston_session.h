#pragma once

// A private Wayland session for tests: Weston with its X11 backend inside an Xvfb of its own, so
// keys typed into the Xvfb reach Weston as its seat's keyboard (a headless Weston has no seat,
// and crashes once an X11 client takes the clipboard), the kiosk shell (the newest window has
// the focus) and XWayland on a display of its own.

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "keys_process.h"
#include "platform/testing/child_process.h"
#include "platform/testing/temp_dir.h"

namespace orvik::keys::testing {

class WestonSession {
 public:
  WestonSession() {
    if (!outer_.ok()) return;
    socket_ = "orvik-wayland-" + std::to_string(getpid());
    const std::string log = (runtime_ / "weston.log").string();
    weston_ = std::make_unique<::platform::testing::ChildProcess>(
        std::vector<std::string>{"/usr/bin/weston", "--backend=x11-backend.so", "--shell=kiosk-shell.so",
                                 "--xwayland", "--no-config", "--use-pixman", "--socket=" + socket_,
                                 "--width=800", "--height=600", "--idle-time=0", "--log=" + log},
        Env{{"DISPLAY", outer_.name()}, {"XDG_RUNTIME_DIR", runtime_.path().string()},
            {"WAYLAND_DISPLAY", std::nullopt}});
    // Weston names XWayland's display once it listens there (XWayland itself starts with its
    // first client).
    const std::regex listening("xserver listening on display (:[0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + ::platform::testing::kStartUpWait;
    while (xwayland_.empty() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(log);
      std::string line;
      std::smatch match;
      while (std::getline(in, line)) {
        if (std::regex_search(line, match, listening)) xwayland_ = match[1];
      }
      if (xwayland_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  bool ok() const { return !xwayland_.empty(); }
  // The Xvfb Weston shows its output in, where the "user" types.
  const std::string& outer() const { return outer_.name(); }
  const std::string& xwayland() const { return xwayland_; }
  // What a client of the session has: both displays and the runtime folder.
  Env clientEnv() const {
    return {{"DISPLAY", xwayland_},
            {"WAYLAND_DISPLAY", socket_},
            {"XDG_RUNTIME_DIR", runtime_.path().string()},
            {"XDG_SESSION_TYPE", "wayland"}};
  }

 private:
  Xvfb outer_;
  ::platform::testing::TempDir runtime_{"orvik-weston"};
  std::string socket_;
  std::string xwayland_;
  std::unique_ptr<::platform::testing::ChildProcess> weston_;
};

}  // namespace orvik::keys::testing
