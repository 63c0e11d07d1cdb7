#include "platform/audio/testing/pulse_daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

pid_t spawnWith(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                int in, int out, int err) {
  Exec ex(args, env);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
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

std::unique_ptr<PulseDaemon> PulseDaemon::start(const Options& options) {
  std::unique_ptr<PulseDaemon> d(new PulseDaemon);
  d->folder_ = std::make_unique<platform::testing::TempDir>("orvik-pulse");
  const std::string tmpl = d->folder_->path().string();
  chmod(tmpl.c_str(), 0700);
  d->dir_ = tmpl;
  d->server_ = "unix:" + tmpl + "/pulse/native";
  d->options_ = options;
  d->launch();
  return d;
}

void PulseDaemon::launch() {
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

pid_t PulseDaemon::pid() const {
  std::ifstream in(dir_ + "/pulse/pid");
  pid_t pid = 0;
  if (!(in >> pid) || pid <= 0) throw std::runtime_error("no pulseaudio pid in " + dir_);
  return pid;
}

void PulseDaemon::freeze() { ::kill(pid(), SIGSTOP); }
void PulseDaemon::thaw() { ::kill(pid(), SIGCONT); }

void PulseDaemon::kill() {
  pid_t pid = this->pid();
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

void PulseDaemon::restart() { launch(); }

PulseDaemon::~PulseDaemon() {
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

int PulseDaemon::pactl(const std::vector<std::string>& args, std::string* output) const {
  std::vector<std::string> argv{"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = runProcess(argv, clientEnvironment());
  if (output) *output = r.out;
  return r.exitCode;
}

std::string PulseDaemon::pactlOk(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = runProcess(argv, clientEnvironment());
  if (r.exitCode != 0) throw std::runtime_error("pactl failed: " + r.err);
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

uint32_t PulseDaemon::loadModule(const std::string& name, const std::string& arguments) const {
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
