#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace platform::audio::testing {

// A private PulseAudio daemon for one test: its own runtime folder (mode 0700) and home, so
// parallel tests never share a socket or a cookie. Stopped (pactl exit) and removed on destruction.
class PulseDaemon {
 public:
  struct Options {
    // Modules loaded at start after the native protocol, e.g. "module-null-sink sink_name=out".
    std::vector<std::string> modules{"module-null-sink sink_name=orvik_test_sink"};
  };

  // Throws std::runtime_error with the reason when the daemon cannot be started.
  static std::unique_ptr<PulseDaemon> start(const Options& options);
  static std::unique_ptr<PulseDaemon> start() { return start(Options{}); }
  ~PulseDaemon();
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  // What PULSE_SERVER should hold for a client of this daemon ("unix:<dir>/pulse/native").
  const std::string& server() const { return server_; }
  // Environment entries that point a child process at this daemon.
  std::map<std::string, std::string> clientEnvironment() const;

  // Runs pactl against this daemon; returns its exit status and fills `output` (stdout).
  int pactl(const std::vector<std::string>& args, std::string* output = nullptr) const;
  // pactl that must succeed (throws std::runtime_error otherwise); returns stdout without the
  // trailing newline.
  std::string pactlOk(const std::vector<std::string>& args) const;
  // Loads a module; returns its index.
  uint32_t loadModule(const std::string& name, const std::string& arguments = "") const;
  void unloadModule(uint32_t index) const;

  // Starts a client program (paplay, parecord, ...) against this daemon; returns its pid.
  pid_t spawn(const std::vector<std::string>& argv) const;

  // Ends the daemon at once with SIGKILL, as a crash would: its clients lose their connection
  // and every stream. Returns when the process is gone.
  void kill();
  // Starts the daemon again after kill(), with the same modules and socket path (modules
  // loaded later with loadModule are not restored). Throws std::runtime_error like start().
  void restart();
  // Stops the daemon in its tracks (SIGSTOP), as a stalled server: it keeps its clients'
  // connections but answers nothing and delivers nothing until thaw() (SIGCONT).
  void freeze();
  void thaw();

 private:
  PulseDaemon() = default;
  void launch();
  pid_t pid() const;
  Options options_;
  std::unique_ptr<platform::testing::TempDir> folder_;  // removed after the daemon has gone
  std::string dir_;
  std::string server_;
};

// Runs argv with extra environment entries; captures stdout (and stderr when asked).
struct ProcessResult {
  int exitCode = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnv = {},
                         const std::string& stdinText = "");

// Kills and reaps a child started by spawn().
void stopProcess(pid_t pid);

}  // namespace platform::audio::testing
