#pragma once

// The stand-in desktop portal (portal_standin.py beside this header) on a private session bus:
// what it was asked comes back as lines, see the script for their form.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"

namespace platform::portal::testing {

class PortalStandIn {
 public:
  PortalStandIn(const std::string& bus_address, std::vector<std::string> options = {},
                const ::platform::testing::EnvChanges& env = {}) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     std::string(ORVIK_SOURCE_DIR) +
                                         "/native/platform/portal/testing/portal_standin.py"};
    argv.insert(argv.end(), options.begin(), options.end());
    ::platform::testing::EnvChanges all = env;
    all["DBUS_SESSION_BUS_ADDRESS"] = bus_address;
    process_ = std::make_unique<::platform::testing::ChildProcess>(argv, all);
    ready_ = process_->line() == "ready";
  }
  bool ok() const { return ready_; }

  // The next thing it was asked; nullopt when nothing comes in time.
  std::optional<std::string> line(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return process_->line(timeout);
  }
  // The next `count` lines (fewer when they stop coming).
  std::vector<std::string> lines(std::size_t count) {
    std::vector<std::string> out;
    while (out.size() < count) {
      auto next = line();
      if (!next) break;
      out.push_back(*next);
    }
    return out;
  }
  // Sends a command and waits for its echo.
  bool command(const std::string& word, const std::string& echo) {
    process_->send(word);
    return line() == echo;
  }

 private:
  std::unique_ptr<::platform::testing::ChildProcess> process_;
  bool ready_ = false;
};

}  // namespace platform::portal::testing
