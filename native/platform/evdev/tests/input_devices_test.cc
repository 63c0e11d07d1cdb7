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
#include "platform/evdev/testing/fake_device.h"
#include "platform/testing/temp_dir.h"

namespace platform::evdev {
namespace {
namespace input_devices_test {

using testing::FakeDevice;

std::string records(const std::vector<input_event>& events) { return testing::recordBytes(events); }
input_event ev(int type, int code, int value) { return testing::record(type, code, value); }
input_event key(int code, int value) { return testing::keyRecord(code, value); }
input_event report() { return testing::syncRecord(); }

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
  ::platform::testing::TempDir folder("orvik-evdev");
  FakeDevice keyboard(folder / "event3");
  FakeDevice mouse(folder / "event7");
  // Not event nodes: left alone (a writer-less pipe would read as ended, a folder fails).
  mkfifo((folder / "mouse0").c_str(), 0600);
  std::filesystem::create_directory(folder / "by-id");

  InputDevices devices(folder.path());
  EXPECT_FALSE(devices.hasKeyboard());
  devices.refresh();
  EXPECT_TRUE(devices.hasKeyboard());

  keyboard.bytes(records({key(KEY_LEFTALT, 1), report(), key(KEY_LEFTALT, 2), report()}));
  mouse.bytes(records({key(BTN_LEFT, 1), report(), ev(EV_REL, REL_X, 5), ev(EV_REL, REL_WHEEL, -1),
               ev(EV_REL, REL_WHEEL_HI_RES, -120), report(), ev(EV_REL, REL_HWHEEL, 0)}));
  ASSERT_TRUE(readable(devices.fd()));
  std::vector<Seen> seen = collect(devices);
  const auto Key = DeviceEvent::Kind::Key;
  const auto Wheel = DeviceEvent::Kind::Wheel;
  EXPECT_EQ(seen, (std::vector<Seen>{{Key, KEY_LEFTALT, 1}, {Key, KEY_LEFTALT, 2}, {Key, BTN_LEFT, 1},
                                     {Wheel, REL_WHEEL, -1}}));
  EXPECT_EQ(devices.down(), (std::set<int>{KEY_LEFTALT, BTN_LEFT}));

  // A record split over two writes is delivered once whole.
  const std::string release = records({key(KEY_LEFTALT, 0)});
  keyboard.bytes(release.substr(0, 5));
  EXPECT_EQ(collect(devices), std::vector<Seen>{});
  keyboard.bytes(release.substr(5));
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

TEST(InputDevices, EventsOfSeveralDevicesComeInTheOrderTheyHappened) {
  ::platform::testing::TempDir folder("orvik-evdev");
  FakeDevice first(folder / "event0");
  FakeDevice second(folder / "event1");
  InputDevices devices(folder.path());
  devices.refresh();
  auto at = [](input_event e, int microseconds) {
    e.input_event_usec = microseconds;
    return e;
  };
  // Control on the second keyboard before Alt on the first, read in one go.
  first.bytes(records({at(key(KEY_LEFTALT, 1), 20), at(key(KEY_LEFTALT, 0), 40)}));
  second.bytes(records({at(key(KEY_LEFTCTRL, 1), 10), at(key(KEY_LEFTCTRL, 0), 30)}));
  ASSERT_TRUE(readable(devices.fd()));
  std::vector<std::pair<int, std::set<int>>> seen;
  devices.dispatch([&](const DeviceEvent& e) { seen.push_back({e.code * (e.value ? 1 : -1), devices.down()}); });
  using Down = std::set<int>;
  EXPECT_EQ(seen, (std::vector<std::pair<int, Down>>{{KEY_LEFTCTRL, Down{KEY_LEFTCTRL}},
                                                     {KEY_LEFTALT, Down{KEY_LEFTCTRL, KEY_LEFTALT}},
                                                     {-KEY_LEFTCTRL, Down{KEY_LEFTALT}},
                                                     {-KEY_LEFTALT, Down{}}}));
}

TEST(InputDevices, ADeviceThatAppearsLaterIsRead) {
  ::platform::testing::TempDir folder("orvik-evdev");
  InputDevices devices(folder.path());
  devices.refresh();
  EXPECT_FALSE(devices.hasKeyboard());
  FakeDevice later(folder / "event12");
  ASSERT_TRUE(readable(devices.fd()));
  collect(devices);  // the folder's notice opens it
  EXPECT_TRUE(devices.hasKeyboard());
  later.bytes(records({key(KEY_RIGHTALT, 1), report()}));
  ASSERT_TRUE(readable(devices.fd()));
  EXPECT_EQ(collect(devices), (std::vector<Seen>{{DeviceEvent::Kind::Key, KEY_RIGHTALT, 1}}));
}

TEST(InputDevices, TheRestOfAReportBrokenByAnOverflowIsSkipped) {
  ::platform::testing::TempDir folder("orvik-evdev");
  FakeDevice keyboard(folder / "event0");
  InputDevices devices(folder.path());
  devices.refresh();
  keyboard.bytes(records({key(KEY_A, 1), ev(EV_SYN, SYN_DROPPED, 0), key(KEY_B, 1), key(KEY_C, 0), report(),
                  key(KEY_D, 1), report()}));
  ASSERT_TRUE(readable(devices.fd()));
  const auto Key = DeviceEvent::Kind::Key;
  EXPECT_EQ(collect(devices), (std::vector<Seen>{{Key, KEY_A, 1}, {Key, KEY_D, 1}}));
}

TEST(InputDevices, NodesThisUserCannotReadAreCountedNotOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every node";
  ::platform::testing::TempDir folder("orvik-evdev");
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
