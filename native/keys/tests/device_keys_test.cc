// The key watch through the kernel's input devices: key maps, and orvik-keys reading recorded
// event streams from fake device nodes in a folder of the test's own.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <random>

#include "keys/device_key_watch.h"
#include "keys_process.h"
#include "platform/evdev/testing/fake_device.h"
#include "platform/testing/temp_dir.h"

namespace orvik::keys {
namespace {
namespace device_keys_test {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::evdev::testing::FakeDevice;
using platform::evdev::testing::keyRecord;
using platform::evdev::testing::record;
using platform::x11::KeyRole;
using testing::KeysProcess;
using Events = std::vector<std::string>;

TEST(DeviceRoles, NamedKeysWithoutALayoutAndTheLayoutsRolesWithOne) {
  const std::map<int, KeyRole> named = {
      {KEY_LEFTALT, KeyRole::LeftAlt},   {KEY_RIGHTALT, KeyRole::RightAlt},
      {KEY_LEFTSHIFT, KeyRole::Shift},   {KEY_RIGHTSHIFT, KeyRole::Shift},
      {KEY_LEFTCTRL, KeyRole::Control},  {KEY_RIGHTCTRL, KeyRole::Control},
      {KEY_LEFTMETA, KeyRole::Super},    {KEY_RIGHTMETA, KeyRole::Super},
      {KEY_CAPSLOCK, KeyRole::OtherModifier}, {KEY_NUMLOCK, KeyRole::OtherModifier}};
  const DeviceRoles plain = deviceRoles(std::nullopt);
  ASSERT_EQ(plain.size(), static_cast<std::size_t>(KEY_CNT));
  for (int code = 0; code < KEY_CNT; ++code) {
    auto it = named.find(code);
    EXPECT_EQ(plain[code], it == named.end() ? KeyRole::Plain : it->second) << "code " << code;
  }

  // Any layout: kernel code c is X keycode c + 8; codes past the X range keep their names.
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    std::array<KeyRole, 256> x{};
    for (auto& role : x) role = static_cast<KeyRole>(random() % 7);
    const DeviceRoles roles = deviceRoles(x);
    for (int code = 0; code < KEY_CNT; ++code) {
      EXPECT_EQ(roles[code], code + 8 < 256 ? x[code + 8] : plain[code]) << "code " << code;
    }
  }
}

class DeviceKeys : public ::testing::Test {
 protected:
  std::unique_ptr<KeysProcess> start(bool wayland = false) {
    auto env = testing::x11Session(std::nullopt);
    env["ORVIK_INPUT_DIR"] = folder_.path().string();
    if (wayland) env["WAYLAND_DISPLAY"] = "wayland-orvik-test";
    return std::make_unique<KeysProcess>(env);
  }
  // Events written within a short while, as "ev" values (the first may be slow to come on a
  // loaded machine; the rest follow it closely).
  static Events events(KeysProcess& keys, std::chrono::milliseconds wait = 300ms) {
    Events out;
    while (auto line = keys.json(out.empty() ? 5000ms : wait)) out.push_back(line->value("ev", line->dump()));
    return out;
  }
  static input_event press(int code) { return keyRecord(code, 1); }
  static input_event release(int code) { return keyRecord(code, 0); }

  ::platform::testing::TempDir folder_{"orvik-input"};
};

TEST_F(DeviceKeys, AltAloneGivesDownAndUpWithWhatHappensWhileHeldOnEverySession) {
  for (bool wayland : {false, true}) {
    SCOPED_TRACE(wayland ? "Wayland session" : "X11 session");
    FakeDevice keyboard(folder_ / "event0");
    FakeDevice mouse(folder_ / "event1");
    FakeDevice second(folder_ / "event2");
    auto keys = start(wayland);
    EXPECT_EQ(keys->request({{"id", 1}, {"do", "access"}})["keys"], true);
    // Keys pressed before "listen" (kept by the devices opened for "access") are not reported.
    keyboard.events({press(KEY_LEFTALT), release(KEY_LEFTALT)});
    ASSERT_EQ(keys->request({{"id", 2}, {"do", "listen"}}), json({{"id", 2}, {"ok", true}}));

    keyboard.events({press(KEY_A), release(KEY_A)});  // nothing while not held
    mouse.events({press(BTN_LEFT), release(BTN_LEFT)});
    keyboard.events({press(KEY_LEFTALT), keyRecord(KEY_LEFTALT, 2), keyRecord(KEY_LEFTALT, 2)});
    // Read before the mouse moves: a person's click comes long after the key, not within the
    // microseconds in which the watch reads one device after the other.
    EXPECT_EQ(events(*keys), (Events{"down"}));
    mouse.events({press(BTN_RIGHT), release(BTN_RIGHT), record(EV_REL, REL_X, 4), record(EV_REL, REL_WHEEL, 1)});
    keyboard.events({press(KEY_A), keyRecord(KEY_A, 2), release(KEY_A), press(KEY_LEFTSHIFT),
                     release(KEY_LEFTSHIFT), press(KEY_RIGHTALT), release(KEY_RIGHTALT),
                     release(KEY_LEFTALT), press(KEY_B)});
    EXPECT_EQ(events(*keys), (Events{"click", "scroll", "other", "other", "other", "other", "other", "up"}));

    // Not alone: Control down first, also on another keyboard. Caps Lock does not count.
    second.events({press(KEY_RIGHTCTRL)});
    keyboard.events({press(KEY_LEFTALT), release(KEY_LEFTALT)});
    second.events({release(KEY_RIGHTCTRL), press(KEY_CAPSLOCK)});
    keyboard.events({press(KEY_LEFTALT), release(KEY_LEFTALT)});
    EXPECT_EQ(events(*keys), (Events{"down", "up"}));
    keys->closeInput();
    EXPECT_EQ(keys->wait(), 0);
    EXPECT_EQ(keys->errors().find("the key"), std::string::npos) << keys->errors();
  }
}

TEST_F(DeviceKeys, RightOptionAndAReleaseLostWithItsDevice) {
  FakeDevice keyboard(folder_ / "event4");
  auto keys = start();
  ASSERT_EQ(keys->request({{"id", 1}, {"do", "listen"}, {"key", "right-option"}})["ok"], true);
  keyboard.events({press(KEY_LEFTALT), release(KEY_LEFTALT), press(KEY_RIGHTALT)});
  EXPECT_EQ(events(*keys), (Events{"down"}));
  // Unplugged while held: the release check lets go of it.
  keyboard.end();
  EXPECT_EQ(events(*keys), (Events{"up"}));
  // A keyboard plugged in later is heard.
  FakeDevice later(folder_ / "event5");
  keys->request({{"id", 2}, {"do", "access"}});  // once it has been opened
  later.events({press(KEY_RIGHTALT), release(KEY_RIGHTALT)});
  EXPECT_EQ(events(*keys), (Events{"down", "up"}));
}

TEST_F(DeviceKeys, NoReadableKeyboardOnAWaylandSessionIsSaidOnce) {
  auto keys = start(/*wayland=*/true);
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "access"}}), json({{"id", 1}, {"keys", false}, {"paste", false}}));
  EXPECT_EQ(keys->request({{"id", 2}, {"do", "listen"}}), json({{"id", 2}, {"ok", false}}));
  EXPECT_EQ(keys->request({{"id", 3}, {"do", "ask"}, {"what", "keys"}}), json({{"id", 3}, {"ok", true}}));
  keys->closeInput();
  EXPECT_EQ(keys->wait(), 0);
  const std::string errors = keys->errors();
  const std::string line = "orvik-keys: on this Wayland session the key cannot be heard: no keyboard can be read in " +
                           folder_.path().string() +
                           "; add the user to the \"input\" group (sudo usermod -aG input $USER) and log in again\n";
  EXPECT_NE(errors.find(line), std::string::npos) << errors;
  EXPECT_EQ(errors.find(line), errors.rfind(line)) << "said more than once";
}

}  // namespace device_keys_test
}  // namespace
}  // namespace orvik::keys
