#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iostream>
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

  std::thread reader([&loop, &handler, &desktop] {
    std::string line;
    while (true) {
      const platform::LineRead read = platform::readBoundedLine(std::cin, line, kMaxRequestBytes);
      if (read == platform::LineRead::end) break;
      if (read == platform::LineRead::tooLong) {
        // Its id cannot be known without the whole line.
        loop.post([&handler] { handler.send({{"id", nullptr}, {"error", "request too long"}}); });
      } else {
        loop.post([&handler, line] { handler.handle(line); });
      }
    }
    loop.post([&loop, &desktop] {
      desktop.finishBeforeExit();
      loop.quit(0);
    });
  });
  int code = loop.run();
  reader.join();
  return code;
}
