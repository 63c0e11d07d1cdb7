// The input-device reader over recorded event streams: pipes of input_event records standing in
// for device nodes in a folder of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/evdev/input_devices.h"
#include "platform/testing/temp_dir.h"

namespace platform::evdev {
namespace {
namespace input_devices_test {

std::string records(const std::vector<input_event>& events) {
  std::string out;
  for (const auto& e : events) out.append(reinterpret_cast<const char*>(&e), sizeof(e));
  return out;
}

input_event ev(int type, int code, int value) {
  input_event e{};
  e.type = static_cast<std::uint16_t>(type);
  e.code = static_cast<std::uint16_t>(code);
  e.value = value;
  return e;
}
input_event key(int code, int value) { return ev(EV_KEY, code, value); }
input_event report() { return ev(EV_SYN, SYN_REPORT, 0); }

// A fake device node: a named pipe in the folder, held open for writing (and reading, so that
// opening it never waits) until closed.
class FakeDevice {
 public:
  FakeDevice(const std::filesystem::path& path) : path_(path) {
    mkfifo(path.c_str(), 0600);
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~FakeDevice() { end(); }
  void write(const std::vector<input_event>& events) {
    const std::string bytes = records(events);
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void writeBytes(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The device goes away: the reader sees the end of the stream.
  void end() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

struct Seen {
  DeviceEvent::Kind kind;
  int code;
  int value;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> collect(InputDevices& devices) {
  std::vector<Seen> seen;
  devices.dispatch([&](const DeviceEvent& e) { seen.push_back({e.kind, e.code, e.value}); });
  return seen;
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 2000) > 0;
}

TEST(RecordDecoder, RecordsCutAnywhereComeOutWhole) {
  std::vector<input_event> events;
  for (int i = 0; i < 40; ++i) events.push_back(ev(i % 3 == 0 ? EV_SYN : EV_KEY, i * 7, i - 20));
  const std::string bytes = records(events);
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    RecordDecoder decoder;
    std::vector<RecordDecoder::Record> out;
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t piece = std::uniform_int_distribution<std::size_t>(0, 3 * sizeof(input_event))(random);
      piece = std::min(piece, bytes.size() - at);
      for (const auto& r : decoder.feed(bytes.data() + at, piece)) out.push_back(r);
      at += piece;
    }
    ASSERT_EQ(out.size(), events.size()) << "round " << round;
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(out[i].type, events[i].type);
      EXPECT_EQ(out[i].code, events[i].code);
      EXPECT_EQ(out[i].value, events[i].value);
    }
  }
}

TEST(InputDevices, KeysButtonsAndWheelsOfEveryDeviceWithTheKeysDownAcrossThem) {
  testing::TempDir folder("orvik-evdev");
  FakeDevice keyboard(folder / "event3");
  FakeDevice mouse(folder / "event7");
  // Not event nodes: left alone (a writer-less pipe would read as ended, a folder fails).
  mkfifo((folder / "mouse0").c_str(), 0600);
  std::filesystem::create_directory(folder / "by-id");

  InputDevices devices(folder.path());
  EXPECT_FALSE(devices.hasKeyboard());
  devices.refresh();
  EXPECT_TRUE(devices.hasKeyboard());

  keyboard.write({key(KEY_LEFTALT, 1), report(), key(KEY_LEFTALT, 2), report()});
  mouse.write({key(BTN_LEFT, 1), report(), ev(EV_REL, REL_X, 5), ev(EV_REL, REL_WHEEL, -1),
               ev(EV_REL, REL_WHEEL_HI_RES, -120), report(), ev(EV_REL, REL_HWHEEL, 0)});
  ASSERT_TRUE(readable(devices.fd()));
  std::vector<Seen> seen = collect(devices);
  const auto Key = DeviceEvent::Kind::Key;
  const auto Wheel = DeviceEvent::Kind::Wheel;
  EXPECT_EQ(seen, (std::vector<Seen>{{Key, KEY_LEFTALT, 1}, {Key, KEY_LEFTALT, 2}, {Key, BTN_LEFT, 1},
                                     {Wheel, REL_WHEEL, -1}}));
  EXPECT_EQ(devices.down(), (std::set<int>{KEY_LEFTALT, BTN_LEFT}));

  // A record split over two writes is delivered once whole.
  const std::string release = records({key(KEY_LEFTALT, 0)});
  keyboard.writeBytes(release.substr(0, 5));
  EXPECT_EQ(collect(devices), std::vector<Seen>{});
  keyboard.writeBytes(release.substr(5));
  EXPECT_EQ(collect(devices), (std::vector<Seen>{{Key, KEY_LEFTALT, 0}}));
  EXPECT_EQ(devices.down(), std::set<int>{BTN_LEFT});

  // A device that goes away takes its keys with it; the loop is not woken for it again.
  mouse.end();
  EXPECT_EQ(collect(devices), std::vector<Seen>{});
  EXPECT_EQ(devices.down(), std::set<int>{});
  pollfd p{devices.fd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  EXPECT_TRUE(devices.hasKeyboard());
  keyboard.end();
  collect(devices);
  EXPECT_FALSE(devices.hasKeyboard());
}

TEST(InputDevices, ADeviceThatAppearsLaterIsRead) {
  testing::TempDir folder("orvik-evdev");
  InputDevices devices(folder.path());
  devices.refresh();
  EXPECT_FALSE(devices.hasKeyboard());
  FakeDevice later(folder / "event12");
  ASSERT_TRUE(readable(devices.fd()));
  collect(devices);  // the folder's notice opens it
  EXPECT_TRUE(devices.hasKeyboard());
  later.write({key(KEY_RIGHTALT, 1), report()});
  ASSERT_TRUE(readable(devices.fd()));
  EXPECT_EQ(collect(devices), (std::vector<Seen>{{DeviceEvent::Kind::Key, KEY_RIGHTALT, 1}}));
}

TEST(InputDevices, TheRestOfAReportBrokenByAnOverflowIsSkipped) {
  testing::TempDir folder("orvik-evdev");
  FakeDevice keyboard(folder / "event0");
  InputDevices devices(folder.path());
  devices.refresh();
  keyboard.write({key(KEY_A, 1), ev(EV_SYN, SYN_DROPPED, 0), key(KEY_B, 1), key(KEY_C, 0), report(),
                  key(KEY_D, 1), report()});
  ASSERT_TRUE(readable(devices.fd()));
  const auto Key = DeviceEvent::Kind::Key;
  EXPECT_EQ(collect(devices), (std::vector<Seen>{{Key, KEY_A, 1}, {Key, KEY_D, 1}}));
}

TEST(InputDevices, NodesThisUserCannotReadAreCountedNotOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every node";
  testing::TempDir folder("orvik-evdev");
  FakeDevice keyboard(folder / "event1");
  chmod((folder / "event1").c_str(), 0);
  InputDevices devices(folder.path());
  devices.refresh();
  EXPECT_FALSE(devices.hasKeyboard());
  EXPECT_EQ(devices.unreadable(), 1);
}

TEST(InputDevices, AFolderThatDoesNotExistHasNoDevices) {
  InputDevices devices("/nonexistent/orvik-input");
  devices.refresh();
  EXPECT_FALSE(devices.hasKeyboard());
  EXPECT_EQ(devices.unreadable(), 0);
  EXPECT_EQ(collect(devices), std::vector<Seen>{});
}

}  // namespace input_devices_test
}  // namespace
}  // namespace platform::evdev
