#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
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
  // manager first. Blocked before any thread starts, so only the loop's descriptor takes them.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSignals, number);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
  const int signals = signalfd(-1, &endSignals, SFD_NONBLOCK | SFD_CLOEXEC);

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
  if (signals >= 0) {
    loop.addSource(signals, [signals, &finish] {
      signalfd_siginfo info;
      if (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) finish();
    });
  }

  // The reader may still wait for input when a signal ends the loop: it posts only while the
  // loop is there, and is then left behind.
  struct ReaderState {
    std::mutex mutex;
    bool loopRuns = true;
    bool done = false;
  };
  auto state = std::make_shared<ReaderState>();
  auto post = [state, &loop](orvik::keys::MainLoop::Task task) {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->loopRuns) loop.post(std::move(task));
  };
  std::thread reader([state, post, &handler, &finish] {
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
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
  });
  int code = loop.run();
  bool readerDone = false;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->loopRuns = false;
    readerDone = state->done;
  }
  if (readerDone) {
    reader.join();
  } else {
    reader.detach();
  }
  return code;
}
