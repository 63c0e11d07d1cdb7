#pragma once

// A fake input device node for tests: a named pipe in a device folder, fed with the kernel's
// input_event records as a keyboard or mouse would produce them.

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform::evdev::testing {

inline input_event record(int type, int code, int value) {
  input_event e{};
  e.type = static_cast<std::uint16_t>(type);
  e.code = static_cast<std::uint16_t>(code);
  e.value = value;
  return e;
}
inline input_event keyRecord(int code, int value) { return record(EV_KEY, code, value); }
inline input_event syncRecord() { return record(EV_SYN, SYN_REPORT, 0); }

inline std::string recordBytes(const std::vector<input_event>& events) {
  std::string out;
  for (const auto& e : events) out.append(reinterpret_cast<const char*>(&e), sizeof(e));
  return out;
}

// Held open for writing (and reading, so that opening it never waits) until ended: the reader
// sees the end of the stream as the device going away. It appears in the folder already open,
// as a device node appears whole: a reader that opened a pipe nobody writes yet would find it
// ended.
class FakeDevice {
 public:
  explicit FakeDevice(const std::filesystem::path& path) {
    const std::filesystem::path making = path.parent_path() / ("." + path.filename().string());
    mkfifo(making.c_str(), 0600);
    fd_ = open(making.c_str(), O_RDWR | O_CLOEXEC);
    std::filesystem::rename(making, path);
  }
  ~FakeDevice() { end(); }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Each event followed by a report, as the kernel hands over one key at a time, stamped with
  // the time of writing (so events of several devices keep the order they were written in).
  void events(const std::vector<input_event>& events) {
    std::vector<input_event> reported;
    for (auto e : events) {
      // Every report a later microsecond than any before, on any device: writes that follow
      // each other within one microsecond would otherwise tie and lose their order.
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      static long long last = 0;
      last = std::max(last + 1, static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
      input_event sync = syncRecord();
      for (input_event* r : {&e, &sync}) {
        r->input_event_sec = last / 1000000;
        r->input_event_usec = last % 1000000;
      }
      reported.push_back(e);
      reported.push_back(sync);
    }
    bytes(recordBytes(reported));
  }
  void bytes(const std::string& data) {
    ssize_t written = ::write(fd_, data.data(), data.size());
    (void)written;
  }
  void end() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform::evdev::testing
