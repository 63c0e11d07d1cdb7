#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/line_reader.h"

extern char** environ;

namespace orvik::meet::testing {

// A program run with its standard input, output and error on pipes, read line by line while it
// runs (the recorder's black-box tests talk to it as the desktop application does).
class LiveProcess {
 public:
  // With `pendingSignal`, the child blocks that signal and sends it to itself before exec: the
  // program starts with it pending, as if it came the instant exec returned. `beforeExec` runs
  // in the child just before exec (to set a resource limit, say).
  LiveProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv,
              int pendingSignal = 0, const std::function<void()>& beforeExec = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      auto eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : extraEnv) env[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A program that has ended makes a later send() fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      if (pendingSignal) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, pendingSignal);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        kill(getpid(), pendingSignal);
      }
      if (beforeExec) beforeExec();
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    reader_.reset(out_);
    err_ = err[0];
    fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~LiveProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      wait(std::chrono::seconds(5));
    }
    for (int fd : {in_, out_, err_})
      if (fd >= 0) close(fd);
  }

  void send(const std::string& text) {
    [[maybe_unused]] ssize_t n = ::write(in_, text.data(), text.size());
  }
  void closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  void signal(int sig) { kill(pid_, sig); }

  // The next whole line of standard output (without its line feed), or none after `timeout`
  // or at end of output.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto line = reader_.line(timeout);
    if (line) lines_.push_back(*line);
    return line;
  }

  // Reads lines until one contains `needle`; returns it, or none.
  std::optional<std::string> waitFor(const std::string& needle,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      auto line = readLine(left);
      if (!line) return std::nullopt;
      if (line->find(needle) != std::string::npos) return line;
    }
  }

  // Exit code once the process has ended (reading the rest of its output), -1 when killed by a
  // signal, none on timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        signalled_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        while (readLine(std::chrono::milliseconds(50))) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      readLine(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // Every line read so far, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  // What the process wrote to standard error so far.
  std::string errors() {
    char buf[4096];
    ssize_t n;
    while ((n = read(err_, buf, sizeof buf)) > 0) err_text_.append(buf, static_cast<size_t>(n));
    return err_text_;
  }
  pid_t pid() const { return pid_; }
  // The signal that ended the process, 0 when it exited by itself (valid after wait()).
  int signalled() const { return signalled_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool exited_ = false;
  int signalled_ = 0;
  platform::testing::LineReader reader_;
  std::string err_text_;
  std::vector<std::string> lines_;
};

}  // namespace orvik::meet::testing
