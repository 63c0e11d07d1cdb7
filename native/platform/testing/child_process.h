#pragma once

// A helper program for daemon tests (a bus daemon, a stand-in service, a toolkit window) with
// its standard input and output on pipes; standard error is dropped. Ended with SIGTERM (after
// SIGCONT, should a test have stopped it) when the object goes.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/line_reader.h"
#include "platform/testing/temp_dir.h"

namespace platform::testing {

// How long a helper (a display server, a bus, a toolkit window) may take to come up. Tests run
// many at once on a machine that is busy with other work, where one that starts in a second
// alone can take tens of seconds.
inline constexpr std::chrono::seconds kStartUpWait{60};

// Variables to set, or (nullopt) to remove, in a child's environment.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env) {
    int in[2], out[2];
    // Close-on-exec: a later child must not hold this one's pipes open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      for (const auto& [key, value] : env) {
        if (value) {
          setenv(key.c_str(), value->c_str(), 1);
        } else {
          unsetenv(key.c_str());
        }
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    reader_.reset(out_);
  }
  ~ChildProcess() {
    closeInput();
    stop();
    if (out_ >= 0) close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  void send(const std::string& line) {
    std::string data = line + "\n";
    ssize_t written = write(in_, data.data(), data.size());
    (void)written;
  }
  void closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  std::optional<std::string> line(std::chrono::milliseconds timeout = kStartUpWait) {
    return reader_.line(timeout);
  }
  std::optional<std::string> ask(const std::string& command) {
    send(command);
    return line();
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  LineReader reader_;
};

// A private session bus. It starts no services on demand: the machine's own (a desktop portal,
// say) must not answer in place of the test's stand-ins.
class SessionBus {
 public:
  explicit SessionBus(const EnvChanges& env = {}) {
    std::ofstream(config_ / "session.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + (config_ / "session.conf").string(),
                                 "--nofork", "--print-address=1"},
        env);
    if (auto address = daemon_->line()) address_ = *address;
  }
  bool ok() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  TempDir config_{"orvik-bus"};
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace platform::testing
