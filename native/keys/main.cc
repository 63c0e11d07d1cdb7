#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "keys/main_loop.h"
#include "keys/request_handler.h"
#include "keys/desktop.h"
#include "platform/base/bounded_line.h"

namespace {

// One write per line so replies and events never interleave.
void writeLine(int fd, const std::string& line) {
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the reader went away; nobody to tell
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Requests are commands with a text to paste or copy: far below this. A longer line is answered
// with an error and skipped without being held.
constexpr std::size_t kMaxRequestBytes = std::size_t{16} << 20;

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);  // read standard input through a buffer
  std::signal(SIGPIPE, SIG_IGN);
  // The signals that end a program when its desktop quits end this one as the end of its input
  // does: what it holds on the clipboard (the user's own text, after a paste) goes to a clipboard
  // manager first. Blocked before any thread starts, so only the signal thread below takes them.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSignals, number);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

  orvik::keys::MainLoop loop;
  orvik::keys::RequestHandler* handler_ptr = nullptr;
  orvik::keys::Desktop desktop(
      loop, orvik::keys::DesktopSettings::fromEnvironment(),
      [&handler_ptr](const nlohmann::json& object) {
        if (handler_ptr) handler_ptr->send(object);
      },
      [](const std::string& line) { writeLine(STDERR_FILENO, line + "\n"); });
  orvik::keys::RequestHandler handler(desktop, [](const std::string& line) { writeLine(STDOUT_FILENO, line); });
  handler_ptr = &handler;
  desktop.openAll();

  auto finish = [&loop, &desktop] {
    desktop.finishBeforeExit();
    loop.quit(0);
  };
  // The reader and the signal thread may still wait when the loop has ended: they post only
  // while it runs, and are then left behind.
  struct Posting {
    std::mutex mutex;
    bool loopRuns = true;
  };
  auto posting = std::make_shared<Posting>();
  auto post = [posting, &loop](orvik::keys::MainLoop::Task task) {
    std::lock_guard<std::mutex> lock(posting->mutex);
    if (posting->loopRuns) loop.post(std::move(task));
  };

  std::thread reader([post, &handler, &finish] {
    std::string line;
    while (true) {
      const platform::LineRead read = platform::readBoundedLine(std::cin, line, kMaxRequestBytes);
      if (read == platform::LineRead::end) break;
      if (read == platform::LineRead::tooLong) {
        // Its id cannot be known without the whole line.
        post([&handler] { handler.send({{"id", nullptr}, {"error", "request too long"}}); });
      } else {
        post([&handler, line] { handler.handle(line); });
      }
    }
    post([&finish] { finish(); });
  });
  std::thread([endSignals, post, &finish] {
    int number = 0;
    if (sigwait(&endSignals, &number) != 0) return;
    post([&finish] { finish(); });
    // A display server that does not answer must not keep the program alive: a second signal,
    // or a few seconds, end it without the hand-over.
    // The wait ends early without a signal when the process is stopped and continued or traced
    // (the leak checker's stop of every thread at exit does that): it goes on for what is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      const timespec grace{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
      if (sigtimedwait(&endSignals, nullptr, &grace) >= 0 || errno != EINTR) break;
    }
    _exit(128 + number);
  }).detach();

  const int code = loop.run();
  {
    std::lock_guard<std::mutex> lock(posting->mutex);
    posting->loopRuns = false;
  }
  // At the end of input the reader is done; after a signal it may wait on input for good.
  reader.detach();
  return code;
}
