#include "platform/evdev/input_devices.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::evdev {
namespace {

template <std::size_t Bits>
using BitSet = std::array<unsigned char, (Bits + 7) / 8>;

template <std::size_t Bits>
bool bitSet(const BitSet<Bits>& bits, int bit) {
  return bit >= 0 && static_cast<std::size_t>(bit) < Bits && (bits[bit / 8] >> (bit % 8)) & 1;
}

bool isEventNode(const std::string& name) {
  return name.size() > 5 && name.compare(0, 5, "event") == 0;
}

}  // namespace

std::size_t RecordDecoder::recordSize() { return sizeof(input_event); }

std::vector<RecordDecoder::Record> RecordDecoder::feed(const char* data, std::size_t size) {
  partial_.append(data, size);
  std::vector<Record> out;
  const std::size_t whole = partial_.size() / sizeof(input_event);
  out.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    input_event event{};
    std::memcpy(&event, partial_.data() + i * sizeof(input_event), sizeof(input_event));
    out.push_back({static_cast<std::int64_t>(event.input_event_sec) * 1000000 + event.input_event_usec,
                   event.type, event.code, event.value});
  }
  partial_.erase(0, whole * sizeof(input_event));
  return out;
}

InputDevices::InputDevices(std::filesystem::path folder) : folder_(std::move(folder)) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
}

InputDevices::~InputDevices() {
  for (auto& [name, device] : devices_) ::close(device.fd);
  if (notify_fd_ >= 0) ::close(notify_fd_);
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

void InputDevices::refresh() {
  if (notify_fd_ < 0) {
    // Devices plugged in later appear here; udev grants access after creating the node, hence
    // the attribute changes.
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && inotify_add_watch(fd, folder_.c_str(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO) >= 0) {
      notify_fd_ = fd;
      epoll_event watch{};
      watch.events = EPOLLIN;
      watch.data.fd = fd;
      epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &watch);
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  unreadable_ = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (isEventNode(name) && !devices_.count(name)) open(name);
  }
}

void InputDevices::open(const std::string& name) {
  const std::filesystem::path path = folder_ / name;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) ++unreadable_;
    return;
  }
  Device device;
  device.fd = fd;
  BitSet<EV_CNT> types{};
  if (ioctl(fd, EVIOCGBIT(0, types.size()), types.data()) < 0) {
    // Not a device node: a stream of recorded records, taken as it comes.
    device.keyboard = true;
  } else {
    device.queried = true;
    BitSet<KEY_CNT> keys{};
    BitSet<REL_CNT> axes{};
    if (bitSet<EV_CNT>(types, EV_KEY)) ioctl(fd, EVIOCGBIT(EV_KEY, keys.size()), keys.data());
    if (bitSet<EV_CNT>(types, EV_REL)) ioctl(fd, EVIOCGBIT(EV_REL, axes.size()), axes.data());
    device.keyboard = bitSet<KEY_CNT>(keys, KEY_LEFTALT) || bitSet<KEY_CNT>(keys, KEY_RIGHTALT);
    const bool pointer = bitSet<KEY_CNT>(keys, BTN_LEFT) || bitSet<REL_CNT>(axes, REL_WHEEL) ||
                         bitSet<REL_CNT>(axes, REL_HWHEEL);
    if (!device.keyboard && !pointer) {
      ::close(fd);
      return;
    }
  }
  epoll_event watch{};
  watch.events = EPOLLIN;
  watch.data.fd = fd;
  // A regular file cannot be watched; dispatch() reads it all the same.
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &watch);
  resync(device);
  devices_.emplace(name, std::move(device));
  collectDown();
}

void InputDevices::close(const std::string& name) {
  auto it = devices_.find(name);
  if (it == devices_.end()) return;
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  ::close(it->second.fd);
  devices_.erase(it);
  collectDown();
}

void InputDevices::resync(Device& device) {
  if (!device.queried) return;
  BitSet<KEY_CNT> state{};
  if (ioctl(device.fd, EVIOCGKEY(state.size()), state.data()) < 0) return;
  device.down.clear();
  for (int code = 0; code < KEY_CNT; ++code) {
    if (bitSet<KEY_CNT>(state, code)) device.down.insert(code);
  }
}

void InputDevices::collectDown() {
  down_all_.clear();
  for (const auto& [name, device] : devices_) down_all_.insert(device.down.begin(), device.down.end());
}

bool InputDevices::hasKeyboard() const {
  for (const auto& [name, device] : devices_) {
    if (device.keyboard) return true;
  }
  return false;
}

void InputDevices::drainNotices() {
  if (notify_fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  bool appeared = false;
  for (;;) {
    ssize_t n = read(notify_fd_, buffer, sizeof(buffer));
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
      if (notice->len > 0 && isEventNode(notice->name)) appeared = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
    }
  }
  if (appeared) refresh();
}

bool InputDevices::readDevice(Device& device, std::vector<RecordDecoder::Record>& records) {
  char buffer[64 * sizeof(input_event)];
  for (;;) {
    ssize_t n = read(device.fd, buffer, sizeof(buffer));
    if (n == 0) return false;  // the stream ended
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;  // else unplugged (ENODEV) or broken
    }
    for (const auto& record : device.decoder.feed(buffer, static_cast<std::size_t>(n))) records.push_back(record);
  }
}

void InputDevices::apply(Device& device, const RecordDecoder::Record& record, const Callback& callback) {
  if (record.type == EV_SYN) {
    // The kernel's buffer overflowed: what was lost is read from the device's state, and the
    // rest of the broken report is skipped.
    if (record.code == SYN_DROPPED) {
      device.dropping = true;
      resync(device);
      collectDown();
    } else if (record.code == SYN_REPORT) {
      device.dropping = false;
    }
    return;
  }
  if (device.dropping) return;
  if (record.type == EV_KEY) {
    if (record.value == 1) {
      device.down.insert(record.code);
    } else if (record.value == 0) {
      device.down.erase(record.code);
    }
    collectDown();
    if (callback) callback({DeviceEvent::Kind::Key, record.code, record.value});
  } else if (record.type == EV_REL && (record.code == REL_WHEEL || record.code == REL_HWHEEL) &&
             record.value != 0) {
    if (callback) callback({DeviceEvent::Kind::Wheel, record.code, record.value});
  }
}

void InputDevices::dispatch(const Callback& callback) {
  // Level-triggered: once every device has been read dry the loop's wait blocks again.
  drainNotices();
  struct Pending {
    Device* device;
    RecordDecoder::Record record;
  };
  std::vector<Pending> pending;
  std::vector<std::string> ended;
  for (auto& [name, device] : devices_) {
    std::vector<RecordDecoder::Record> records;
    if (!readDevice(device, records)) ended.push_back(name);
    for (const auto& record : records) pending.push_back({&device, record});
  }
  // A modifier on one keyboard and Alt on another count in the order they were pressed.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    return a.record.microseconds < b.record.microseconds;
  });
  for (const auto& p : pending) apply(*p.device, p.record, callback);
  for (const auto& name : ended) close(name);
}

}  // namespace platform::evdev
