// Start-up of orvik-meet: how long the usage command takes from fork to exit, how long after
// exec a recording (against a private PulseAudio daemon) holds back or catches SIGTERM and SIGINT
// (until then a stop signal ends the process by its default action, and all that time is the
// dynamic loader's work), and how long after exec it prints "ready", with the voice-activity
// model installed when setup has fetched it (it loads beside the start).
//
//   orvik_meet_start_up_bench [runs] [program]   (default 50 runs of the built orvik-meet)
//
// Prints the minimum, median and 90th percentile of each, in milliseconds, and the processor
// time the usage run and the start of a recording took. On a busy machine the wall-clock
// medians grow with the load; the minimum is close to what an idle machine sees.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/testing/pulse_daemon.h"
#include "platform/testing/temp_dir.h"
#include "sonveil/vad/silero/silero_parity.h"

extern "C" char** environ;

namespace {

using Clock = std::chrono::steady_clock;

namespace fs = std::filesystem;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Forks and execs `program` with its output on /dev/null (or, with `out`, standard output on a
// pipe whose read end is returned there) and standard input at its end (a recording stops
// once it has started); returns when exec has happened (a close-on-exec pipe closes), with the
// time of that moment.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, Clock::time_point* execed,
            int* out = nullptr) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFds[2], outFds[2] = {-1, -1};
  if (pipe2(pipeFds, O_CLOEXEC) != 0) std::exit(1);
  if (out && pipe2(outFds, O_CLOEXEC) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(out ? outFds[1] : devnull, 1);
    dup2(devnull, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (out) {
    close(outFds[1]);
    *out = outFds[0];
  }
  char b;
  while (read(pipeFds[0], &b, 1) > 0) {
  }
  *execed = Clock::now();
  close(pipeFds[0]);
  return pid;
}

bool holdsStopSignals(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  bool held = false;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
      held = held || ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1);
  return held;
}

// Seconds on a processor of every thread of a process so far (the scheduler's own count, in
// nanoseconds); on a busy machine the wall-clock figures grow with the load, this one far less.
double cpuMs(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns;
  }
  return total / 1e6;
}

// Reads the program's standard output until a line holds "ready"; false when it ended first.
bool readUntilReady(int fd) {
  std::string seen;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("\"ready\"") != std::string::npos) return true;
  }
}

void report(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::printf("%-44s min %6.1f  median %6.1f  p90 %6.1f ms  (%zu runs)\n", what, v.front(), v[v.size() / 2],
              v[v.size() * 9 / 10], v.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  const std::string program = argc > 2 ? argv[2] : ORVIK_MEET_PROGRAM;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<double> usage, usageCpu, held;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    Clock::time_point execed;
    pid_t pid = spawn({program}, env, &execed);
    int status = 0;
    rusage used{};
    wait4(pid, &status, 0, &used);
    usage.push_back(ms(Clock::now() - start));
    usageCpu.push_back(1e3 * (used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1e-3 * (used.ru_utime.tv_usec + used.ru_stime.tv_usec));
  }

  platform::audio::testing::PulseDaemon::Options o;
  o.modules = {"module-null-sink sink_name=speakers", "module-null-source source_name=mic"};
  auto daemon = platform::audio::testing::PulseDaemon::start(o);
  platform::testing::TempDir dir("orvik-start-up");
  // The voice-activity model installed as setup installs it, when its sources are there: a
  // recording loads it beside its start.
  const auto paths = sonveil::silero::SileroPaths::fromSourceTree(ORVIK_SOURCE_ROOT);
  const fs::path log = dir.path() / "convert.log";
  const bool model = paths.firstMissing().empty() &&
                     sonveil::silero::runProgram({"/usr/bin/python3", paths.converter.string(), "--install", paths.onnx.string(),
                                                  "--models-root", (dir.path() / "data" / "Sonveil" / "Models").string()},
                                                 log, log) == 0;
  for (const auto& [k, v] : daemon->clientEnvironment()) env.push_back(k + "=" + v);
  env.push_back("REGISTRY_URL=http://127.0.0.1:9");
  env.push_back("XDG_DATA_HOME=" + (dir.path() / "data").string());
  for (int i = 0; i < runs; ++i) {
    Clock::time_point execed;
    pid_t pid = spawn({program, "record-room", (dir.path() / "room").string()}, env, &execed);
    bool seen = false;
    int status = 0;
    while (!seen && waitpid(pid, &status, WNOHANG) == 0) seen = holdsStopSignals(pid);
    if (seen) held.push_back(ms(Clock::now() - execed));
    waitpid(pid, &status, 0);
  }
  std::vector<double> ready, readyCpu;
  for (int i = 0; i < runs; ++i) {
    Clock::time_point execed;
    int out = -1;
    pid_t pid = spawn({program, "record-room", (dir.path() / "room").string()}, env, &execed, &out);
    if (readUntilReady(out)) {
      ready.push_back(ms(Clock::now() - execed));
      readyCpu.push_back(cpuMs(pid));
    }
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::printf("%s, load %s\n", program.c_str(), loadAverage().c_str());
  report("usage text, fork to exit", usage);
  report("usage text, CPU time", usageCpu);
  report("exec to stop signals held (loader window)", held);
  report(model ? "exec to ready (record-room, model installed)" : "exec to ready (record-room, no model)", ready);
  report("CPU time to ready, all threads (the model's load too)", readyCpu);
  return 0;
}
