#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace orvik::meet::testing {

struct ChildResult {
  int exitCode = -1;  // -1 when ended by a signal
  std::string out;
  std::string err;
};

// Runs `body` in a forked child with its standard output and error captured, so commands that
// end the process themselves can be tested with fakes installed in-process.
inline ChildResult inChild(const std::function<int()>& body) {
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    int code = body();
    std::cout.flush();
    std::fflush(nullptr);
    _exit(code);
  }
  close(out[1]);
  close(err[1]);
  ChildResult r;
  auto drain = [](int fd, std::string& into) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<size_t>(n));
    close(fd);
  };
  std::thread errReader(drain, err[0], std::ref(r.err));
  drain(out[0], r.out);
  errReader.join();
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace orvik::meet::testing
