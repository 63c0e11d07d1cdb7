#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace platform::audio::testing {

// What a program run to its end left: see runProcess().
struct ProcessResult {
  int exitCode = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

// The sound servers a desktop runs, each speaking the Pulse protocol to the recorder: PulseAudio
// itself, or PipeWire with its session manager (wireplumber) and its Pulse server
// (pipewire-pulse).
enum class SoundServer { pulseaudio, pipewire };
// "PulseAudio" or "PipeWire".
const char* serverName(SoundServer server);

// Which process of a server a fault strikes. PulseAudio is one process: both name it. On
// PipeWire, `server` is pipewire itself (the audio graph; killing it takes the session manager
// and the Pulse server with it, as a desktop's service units do) and `pulseServer` is
// pipewire-pulse alone (its clients lose their connection, the graph runs on).
enum class Process { server, pulseServer };

// A private sound server for one test: its own runtime folder (mode 0700), home and session bus,
// so parallel tests never share a socket, a cookie or a saved default device. Stopped and removed
// on destruction. PipeWire's processes are children of the test, killed when the thread that
// started them ends (a test that times out leaves none behind): start and restart them on the
// test's own thread.
class PulseDaemon {
 public:
  struct Options {
    SoundServer server = SoundServer::pulseaudio;
    // Modules loaded at start, e.g. "module-null-sink sink_name=out" (on PipeWire through its
    // Pulse server, which knows fewer modules: see silentMicrophone()).
    std::vector<std::string> modules{"module-null-sink sink_name=orvik_test_sink"};
  };

  // Why `server` can't run here (a program it needs is not installed), or none.
  static std::optional<std::string> missing(SoundServer server);
  // Throws std::runtime_error with the reason when the server cannot be started.
  static std::unique_ptr<PulseDaemon> start(const Options& options);
  static std::unique_ptr<PulseDaemon> start() { return start(Options{}); }
  ~PulseDaemon();
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  SoundServer kind() const { return options_.server; }
  // What PULSE_SERVER should hold for a client of this server ("unix:<dir>/pulse/native").
  const std::string& server() const { return server_; }
  // Environment entries that point a child process at this server.
  std::map<std::string, std::string> clientEnvironment() const;

  // Runs pactl against this server; returns its exit status and fills `output` (stdout). A
  // default sink or source set with it is the server's default when it returns.
  int pactl(const std::vector<std::string>& args, std::string* output = nullptr) const;
  // pactl that must succeed (throws std::runtime_error otherwise); returns stdout without the
  // trailing newline.
  std::string pactlOk(const std::vector<std::string>& args) const;
  // Loads a module, given by its name and arguments or as one line as in Options::modules;
  // returns its index.
  uint32_t loadModule(const std::string& name, const std::string& arguments = "") const;
  void unloadModule(uint32_t index) const;

  // Starts a client program (paplay, parecord, ...) against this server; returns its pid.
  pid_t spawn(const std::vector<std::string>& argv) const;

  // Ends the process at once with SIGKILL, as a crash would: the clients lose their connection
  // and every stream. Returns when it is gone.
  void kill(Process which = Process::server);
  // Starts again what kill() ended, with the modules of the options and the same socket path
  // (modules loaded later with loadModule are not restored). Returns once the server answers:
  // on PipeWire its devices come up a moment later. Throws std::runtime_error like start().
  void restart();
  // Stops the process in its tracks (SIGSTOP), as a stalled server: it keeps its clients'
  // connections but does nothing until thaw() (SIGCONT).
  void freeze(Process which = Process::server);
  void thaw(Process which = Process::server);

 private:
  PulseDaemon() = default;
  // With `settle`, returns once the start commands' devices exist and defaults can be set.
  void launch(bool settle);
  void launchPipeWire(bool settle);
  void awaitDevices();
  ProcessResult runPactl(const std::vector<std::string>& args) const;
  pid_t pid(Process which) const;
  Options options_;
  std::unique_ptr<platform::testing::TempDir> folder_;  // removed after the server has gone
  std::string dir_;
  std::string server_;
  // PipeWire's processes, children of the test: 0 when not running.
  pid_t bus_ = 0, graph_ = 0, session_ = 0, pulse_ = 0;
  std::string busAddress_;
};

// A microphone that hears nothing, with the uid `name` and the label `description` (which must
// not hold a single quote). PipeWire's Pulse server has no null source: a null sink made a
// virtual source stands in for one there.
std::string silentMicrophone(SoundServer server, const std::string& name, const std::string& description);

// Runs argv with extra environment entries; captures stdout (and stderr when asked).
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnv = {},
                         const std::string& stdinText = "");

// Kills and reaps a child started by spawn().
void stopProcess(pid_t pid);

}  // namespace platform::audio::testing
