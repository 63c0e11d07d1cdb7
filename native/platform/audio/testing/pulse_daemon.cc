#include "platform/audio/testing/pulse_daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace platform::audio::testing {
namespace {

// Builds argv and envp before fork: only async-signal-safe calls may follow it.
struct Exec {
  std::vector<std::string> argvStore, envStore;
  std::vector<char*> argv, envp;
  Exec(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra) {
    argvStore = args;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string key = entry.substr(0, entry.find('='));
      if (!extra.count(key)) envStore.push_back(entry);
    }
    for (const auto& [k, v] : extra) envStore.push_back(k + "=" + v);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// With `tied`, the child is killed when the test process ends, however it ends (a test that
// times out must not leave a sound server behind).
pid_t spawnWith(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                int in, int out, int err, bool tied = false) {
  Exec ex(args, env);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (tied && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)) _exit(127);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    execvpe(ex.argv[0], ex.argv.data(), ex.envp.data());
    _exit(127);
  }
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv,
                         const std::string& stdinText) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  pid_t pid = spawnWith(argv, extraEnv, inPipe[0], outPipe[1], errPipe[1]);
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  if (!stdinText.empty()) {
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] ssize_t n = write(inPipe[1], stdinText.data(), stdinText.size());
  }
  close(inPipe[1]);
  ProcessResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  result.exitCode = waitExit(pid);
  return result;
}

void stopProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitExit(pid);
}

const char* serverName(SoundServer server) {
  return server == SoundServer::pipewire ? "PipeWire" : "PulseAudio";
}

std::string silentMicrophone(SoundServer server, const std::string& name, const std::string& description) {
  if (server == SoundServer::pipewire)
    return "module-null-sink media.class=Audio/Source/Virtual sink_name=" + name + " device.description='" +
           description + "'";
  return "module-null-source source_name=" + name + " description='" + description + "'";
}

namespace {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Waits for a child of ours to end, killing it when it has not within `patience`.
void reap(pid_t pid, std::chrono::milliseconds patience) {
  if (pid <= 0) return;
  for (auto end = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < end;) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  waitExit(pid);
}

// Whether a server listens on the Unix socket at `path` (a killed server leaves its socket file).
bool listening(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A text as a string of PipeWire's configuration language.
std::string configString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The device a module makes (its sink_name= or source_name=), or none.
std::optional<std::string> deviceOf(const std::string& module) {
  for (const char* key : {" sink_name=", " source_name="}) {
    auto at = module.find(key);
    if (at == std::string::npos) continue;
    at += std::strlen(key);
    return module.substr(at, module.find(' ', at) - at);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PulseDaemon::missing(SoundServer server) {
  std::vector<std::string> programs{"pactl"};
  if (server == SoundServer::pulseaudio) {
    programs.push_back("pulseaudio");
  } else {
    programs.insert(programs.end(), {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon"});
  }
  for (const auto& p : programs)
    if (!onPath(p)) return std::string(serverName(server)) + " can't run here: no " + p + " on PATH";
  return std::nullopt;
}

std::unique_ptr<PulseDaemon> PulseDaemon::start(const Options& options) {
  std::unique_ptr<PulseDaemon> d(new PulseDaemon);
  d->folder_ = std::make_unique<platform::testing::TempDir>("orvik-pulse");
  const std::string tmpl = d->folder_->path().string();
  chmod(tmpl.c_str(), 0700);
  d->dir_ = tmpl;
  d->server_ = "unix:" + tmpl + "/pulse/native";
  d->options_ = options;
  if (auto why = missing(options.server)) throw std::runtime_error(*why);
  if (options.server == SoundServer::pipewire) {
    // The Pulse server loads the devices itself each time it starts, as PulseAudio's --load does.
    std::string commands = "pulse.cmd = [\n";
    for (const auto& m : options.modules)
      commands += "  { cmd = \"load-module\" args = " + configString(m) + " }\n";
    writeFile(d->folder_->path() / "config/pipewire/pipewire-pulse.conf.d/orvik.conf", commands + "]\n");
    // A test's stack drives no hardware, even on a desktop that has some.
    writeFile(d->folder_->path() / "config/wireplumber/main.lua.d/90-orvik.lua",
              "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n");
    writeFile(d->folder_->path() / "config/wireplumber/bluetooth.lua.d/90-orvik.lua", "bluez_monitor.enabled = false\n");
  }
  d->launch(true);
  return d;
}

void PulseDaemon::launch(bool settle) {
  if (options_.server == SoundServer::pipewire) return launchPipeWire(settle);
  std::vector<std::string> args{"pulseaudio", "-D", "--exit-idle-time=-1", "-n", "--disable-shm=true",
                                "--load=module-native-protocol-unix auth-anonymous=1"};
  for (const auto& m : options_.modules) args.push_back("--load=" + m);
  std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", dir_}, {"HOME", dir_}};
  auto r = runProcess(args, env);
  if (r.exitCode != 0) throw std::runtime_error("pulseaudio did not start: " + r.err);
  // -D returns once the daemon forked; wait until it answers.
  for (int i = 0; i < 200; ++i) {
    if (pactl({"info"}) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("pulseaudio did not answer in " + dir_);
}

void PulseDaemon::launchPipeWire(bool settle) {
  auto waitFor = [](auto ready, const std::string& what) {
    for (int i = 0; i < 500; ++i) {
      if (ready()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error(what);
  };
  std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", dir_},
                                         {"HOME", dir_},
                                         {"XDG_CONFIG_HOME", dir_ + "/config"},
                                         {"XDG_STATE_HOME", dir_ + "/state"}};
  auto run = [&](const std::string& program, std::vector<std::string> args = {}) {
    args.insert(args.begin(), program);
    // Each program's messages go to a log of its own in the folder, read when a test fails.
    int log = ::open((dir_ + "/" + program + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = spawnWith(args, env, devnull, log, log, true);
    ::close(log);
    ::close(devnull);
    return pid;
  };
  // The session manager needs a session bus; the desktop's is not the test's.
  if (!bus_) {
    busAddress_ = "unix:path=" + dir_ + "/bus";
    bus_ = run("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + busAddress_});
    waitFor([&] { return listening(dir_ + "/bus"); }, "dbus-daemon did not start in " + dir_);
  }
  env["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
  if (!graph_) {
    graph_ = run("pipewire");
    waitFor([&] { return listening(dir_ + "/pipewire-0"); }, "pipewire did not start in " + dir_);
  }
  if (!session_) session_ = run("wireplumber");
  if (!pulse_) pulse_ = run("pipewire-pulse");
  waitFor([&] { return pactl({"info"}) == 0; }, "pipewire-pulse did not answer in " + dir_);
  // A restart returns as soon as clients are served, as PulseAudio's does: the recorder must see
  // the server come back before its devices do.
  if (!settle) return;
  awaitDevices();
  // Defaults can be set once the session manager has chosen one (before, setting one is "not
  // supported").
  waitFor([&] { return runProcess({"pactl", "get-default-sink"}, clientEnvironment()).out != "@DEFAULT_SINK@\n"; },
          "wireplumber chose no default sink in " + dir_);
}

// The Pulse server answers before the devices of its start commands exist.
void PulseDaemon::awaitDevices() {
  std::vector<std::string> names;
  for (const auto& m : options_.modules)
    if (auto name = deviceOf(" " + m)) names.push_back(*name);
  for (int i = 0; i < 500; ++i) {
    std::string sinks, sources;
    pactl({"list", "short", "sinks"}, &sinks);
    pactl({"list", "short", "sources"}, &sources);
    std::string all = sinks + sources;
    bool present = true;
    for (const auto& n : names) present = present && all.find("\t" + n + "\t") != std::string::npos;
    if (present) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the devices of the start commands did not come up in " + dir_);
}

pid_t PulseDaemon::pid(Process which) const {
  if (options_.server == SoundServer::pipewire) {
    pid_t p = which == Process::server ? graph_ : pulse_;
    if (p <= 0) throw std::runtime_error(std::string(which == Process::server ? "pipewire" : "pipewire-pulse") +
                                         " is not running in " + dir_);
    return p;
  }
  std::ifstream in(dir_ + "/pulse/pid");
  pid_t pid = 0;
  if (!(in >> pid) || pid <= 0) throw std::runtime_error("no pulseaudio pid in " + dir_);
  return pid;
}

void PulseDaemon::freeze(Process which) { ::kill(pid(which), SIGSTOP); }
void PulseDaemon::thaw(Process which) { ::kill(pid(which), SIGCONT); }

void PulseDaemon::kill(Process which) {
  if (options_.server == SoundServer::pipewire) {
    std::vector<pid_t*> ending{&pulse_};
    if (which == Process::server) ending = {&graph_, &session_, &pulse_};
    for (pid_t* p : ending) {
      if (*p <= 0) continue;
      ::kill(*p, SIGKILL);
      waitExit(*p);
      *p = 0;
    }
    return;
  }
  pid_t pid = this->pid(which);
  ::kill(pid, SIGKILL);
  // The daemon is not our child: watch it until it is gone or only a zombie is left. A zombie
  // may stay a while (the first process of a container reaps late), and a daemon started again
  // would take it for itself still running: its pid file goes with it.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    auto close = line.npos;
    bool gone = !std::getline(stat, line) ||
                ((close = line.rfind(')')) != line.npos && close + 2 < line.size() &&
                 (line[close + 2] == 'Z' || line[close + 2] == 'X'));
    if (gone) {
      std::filesystem::remove(dir_ + "/pulse/pid");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("pulseaudio did not end after SIGKILL");
}

void PulseDaemon::restart() { launch(false); }

PulseDaemon::~PulseDaemon() {
  if (options_.server == SoundServer::pipewire) {
    // A process a failed test left frozen would never end on SIGTERM.
    for (pid_t p : {pulse_, session_, graph_, bus_})
      if (p > 0) ::kill(p, SIGCONT), ::kill(p, SIGTERM);
    for (pid_t p : {pulse_, session_, graph_, bus_}) reap(p, std::chrono::milliseconds(2000));
    return;
  }
  // A daemon a failed test left frozen would never answer the exit request.
  std::ifstream in(dir_ + "/pulse/pid");
  pid_t frozen = 0;
  if (in >> frozen && frozen > 0) ::kill(frozen, SIGCONT);
  pactl({"exit"});
  // The daemon removes its socket when it is gone; give it a moment before the folder goes.
  std::string pidFile = dir_ + "/pulse/pid";
  for (int i = 0; i < 100 && std::filesystem::exists(pidFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::map<std::string, std::string> PulseDaemon::clientEnvironment() const {
  return {{"PULSE_SERVER", server_}, {"XDG_RUNTIME_DIR", dir_}, {"HOME", dir_}};
}

ProcessResult PulseDaemon::runPactl(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = runProcess(argv, clientEnvironment());
  // PipeWire's session manager makes a default the default a moment after pactl has returned:
  // wait for it, so a default set here is in place on both servers.
  if (r.exitCode == 0 && args.size() == 2 && (args[0] == "set-default-sink" || args[0] == "set-default-source")) {
    std::vector<std::string> ask{"pactl", args[0] == "set-default-sink" ? "get-default-sink" : "get-default-source"};
    for (int i = 0; i < 200 && runProcess(ask, clientEnvironment()).out != args[1] + "\n"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return r;
}

int PulseDaemon::pactl(const std::vector<std::string>& args, std::string* output) const {
  auto r = runPactl(args);
  if (output) *output = r.out;
  return r.exitCode;
}

std::string PulseDaemon::pactlOk(const std::vector<std::string>& args) const {
  auto r = runPactl(args);
  if (r.exitCode != 0) {
    std::string command = "pactl";
    for (const auto& a : args) command += " " + a;
    throw std::runtime_error(command + " failed: " + r.err);
  }
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

uint32_t PulseDaemon::loadModule(const std::string& name, const std::string& arguments) const {
  auto space = name.find(' ');
  if (arguments.empty() && space != std::string::npos) return loadModule(name.substr(0, space), name.substr(space + 1));
  std::vector<std::string> args{"load-module", name};
  if (!arguments.empty()) args.push_back(arguments);
  return static_cast<uint32_t>(std::stoul(pactlOk(args)));
}

void PulseDaemon::unloadModule(uint32_t index) const { pactlOk({"unload-module", std::to_string(index)}); }

pid_t PulseDaemon::spawn(const std::vector<std::string>& argv) const {
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = spawnWith(argv, clientEnvironment(), devnull, devnull, devnull);
  close(devnull);
  return pid;
}

}  // namespace platform::audio::testing
