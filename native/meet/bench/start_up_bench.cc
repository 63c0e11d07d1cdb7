// Start-up of orvik-meet: how long the usage command takes from fork to exit, and how long
// after exec a recording (against a private PulseAudio daemon) holds back or catches SIGTERM
// and SIGINT; until then a stop signal ends the process by its default action, and all that
// time is the dynamic loader's work.
//
//   orvik_meet_start_up_bench [runs] [program]   (default 50 runs of the built orvik-meet)
//
// Prints the minimum, median and 90th percentile of each, in milliseconds. On a busy machine
// the medians grow with the load; the minimum is close to what an idle machine sees.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/testing/pulse_daemon.h"
#include "platform/testing/temp_dir.h"

extern "C" char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Forks and execs `program` with its output on /dev/null and standard input at its end (a
// recording stops at once); returns when exec has happened (a close-on-exec pipe closes), with
// the time of that moment.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, Clock::time_point* execed) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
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
  std::vector<double> usage, held;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    Clock::time_point execed;
    pid_t pid = spawn({program}, env, &execed);
    int status = 0;
    waitpid(pid, &status, 0);
    usage.push_back(ms(Clock::now() - start));
  }

  platform::audio::testing::PulseDaemon::Options o;
  o.modules = {"module-null-sink sink_name=speakers", "module-null-source source_name=mic"};
  auto daemon = platform::audio::testing::PulseDaemon::start(o);
  platform::testing::TempDir dir("orvik-start-up");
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
  std::printf("%s\n", program.c_str());
  report("usage text, fork to exit", usage);
  report("exec to stop signals held (loader window)", held);
  return 0;
}
