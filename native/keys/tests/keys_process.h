#pragma once

// Test helpers: a private Xvfb and the orvik-keys program driven over pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/child_process.h"
#include "platform/testing/line_reader.h"

namespace orvik::keys::testing {

using Env = ::platform::testing::EnvChanges;

// An X11 session on `display` (none: nullopt) with no bus and no input devices to read: what the
// tests of the X11 side run in, whatever session the machine itself runs.
inline Env x11Session(std::optional<std::string> display) {
  return {{"DISPLAY", std::move(display)},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"XDG_SESSION_TYPE", std::nullopt},
          {"ORVIK_INPUT_DIR", "/nonexistent/orvik-input"},
          {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
          {"AT_SPI_BUS_ADDRESS", std::nullopt}};
}

// Xvfb on a free display number it picks itself (-displayfd), so parallel tests never collide;
// or on a given number, to start a server again where an earlier one was.
class Xvfb {
 public:
  Xvfb() { launch(std::nullopt); }
  explicit Xvfb(int number) { launch(number); }
  ~Xvfb() { stop(SIGTERM); }

  // On a high number of its own, out of the way of the servers that take the lowest free one,
  // so that nobody takes the number while this server is stopped and started again.
  static std::unique_ptr<Xvfb> onHighNumber() {
    for (int attempt = 0; attempt < 64; ++attempt) {
      auto server = std::make_unique<Xvfb>(600 + static_cast<int>((getpid() * 7 + attempt) % 3000));
      if (server->ok()) return server;
    }
    return nullptr;
  }

  // Freezes the server (SIGSTOP) or lets it go on (SIGCONT).
  void pause(bool frozen) {
    if (pid_ > 0) kill(pid_, frozen ? SIGSTOP : SIGCONT);
  }

  // Ends the server with the signal and waits for it.
  void stop(int signal) {
    if (pid_ > 0) {
      kill(pid_, signal);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  const std::string& name() const { return name_; }
  int number() const { return name_.empty() ? -1 : std::stoi(name_.substr(1)); }
  bool ok() const { return !name_.empty(); }

 private:
  // With a number as well, -displayfd still tells when the server is ready; a server that
  // cannot take the number exits and writes nothing.
  void launch(std::optional<int> number) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      std::vector<std::string> args = {"Xvfb"};
      if (number) args.push_back(":" + std::to_string(*number));
      for (const char* arg : {"-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24"}) {
        args.push_back(arg);
      }
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execvp("Xvfb", argv.data());
      _exit(127);
    }
    close(fds[1]);
    std::string digits;
    char c;
    pollfd pfd{fds[0], POLLIN, 0};
    const int wait_ms = static_cast<int>(std::chrono::milliseconds(::platform::testing::kStartUpWait).count());
    while (poll(&pfd, 1, wait_ms) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') digits += c;
    close(fds[0]);
    if (!digits.empty()) {
      name_ = ":" + digits;
    } else {
      stop(SIGKILL);
    }
  }

  pid_t pid_ = -1;
  std::string name_;
};

// orvik-keys with its standard input and output on pipes and standard error captured.
class KeysProcess {
 public:
  static constexpr std::chrono::seconds kReplyWait{30};

  explicit KeysProcess(const Env& env) {
    int in[2], out[2], err[2];
    // Close-on-exec: a server the test starts later must not hold the program's input open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      for (const auto& [key, value] : env) {
        if (value) {
          setenv(key.c_str(), value->c_str(), 1);
        } else {
          unsetenv(key.c_str());
        }
      }
      execl(ORVIK_KEYS_PROGRAM, "orvik-keys", static_cast<char*>(nullptr));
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
  ~KeysProcess() {
    closeInput();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }

  void send(const std::string& line) {
    std::string data = line + "\n";
    ssize_t written = write(in_, data.data(), data.size());
    (void)written;
  }
  void closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Next output line, or nullopt when none arrives in time (or output ended). A reply may be
  // slow to come on a busy machine: the default waits long, tests that expect no line say how
  // long they look.
  std::optional<std::string> line(std::chrono::milliseconds timeout = kReplyWait) {
    return reader_.line(timeout);
  }
  std::optional<nlohmann::json> json(std::chrono::milliseconds timeout = kReplyWait) {
    auto text = line(timeout);
    if (!text) return std::nullopt;
    return nlohmann::json::parse(*text);
  }
  nlohmann::json request(const nlohmann::json& req) {
    send(req.dump());
    return json().value_or(nlohmann::json());
  }

  void signal(int number) { kill(pid_, number); }

  // Exit code after the program ends, or -1 if it does not end in time.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }
  // Standard error so far (all of it, also what an earlier call returned).
  std::string errors() {
    char chunk[4096];
    ssize_t n;
    while ((n = read(err_, chunk, sizeof(chunk))) > 0) errors_.append(chunk, static_cast<std::size_t>(n));
    return errors_;
  }
  // Waits until standard error holds the text; false when it does not come in time.
  bool errorsHold(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (errors().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(10000);
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool exited_ = false;
  std::string errors_;
  platform::testing::LineReader reader_;
};

}  // namespace orvik::keys::testing
