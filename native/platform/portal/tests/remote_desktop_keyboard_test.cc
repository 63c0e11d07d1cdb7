// The remote-desktop keyboard against a stand-in portal on a private session bus.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "platform/portal/remote_desktop_keyboard.h"
#include "platform/portal/testing/portal_standin.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_dir.h"

namespace platform::portal {
namespace {
namespace remote_desktop_keyboard_test {

using namespace std::chrono_literals;
using testing::PortalStandIn;
using State = RemoteDesktopKeyboard::State;
using Lines = std::vector<std::string>;

// The owner's thread: runs what the keyboard posts, while a test waits for something.
class Owner {
 public:
  RemoteDesktopKeyboard::Post post() {
    return [this](std::function<void()> task) {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_all();
    };
  }
  // Runs posted tasks until `done` holds or the time is up.
  bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

class RemoteDesktopKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus_.ok()) << "no session bus"; }

  std::unique_ptr<RemoteDesktopKeyboard> open() {
    return RemoteDesktopKeyboard::open({token_file_, 5000ms}, owner_.post());
  }
  // The state once the probe has answered.
  State settled(RemoteDesktopKeyboard& keyboard) {
    owner_.until([&] { return keyboard.state() != State::probing; });
    return keyboard.state();
  }
  std::optional<bool> start(RemoteDesktopKeyboard& keyboard) {
    std::optional<bool> result;
    keyboard.start([&](bool ok) { result = ok; });
    owner_.until([&] { return result.has_value(); });
    return result;
  }
  std::string token() {
    std::ifstream in(token_file_);
    std::string text;
    std::getline(in, text);
    return text;
  }

  ::platform::testing::SessionBus bus_;
  ::platform::testing::ScopedEnv address_{"DBUS_SESSION_BUS_ADDRESS", bus_.address()};
  ::platform::testing::TempDir home_{"orvik-portal"};
  std::filesystem::path token_file_ = home_ / "state/remote-desktop-token";
  Owner owner_;
};

TEST_F(RemoteDesktopKeyboardTest, AllowedOnceThenStartedAgainWithItsTokenWithoutAsking) {
  PortalStandIn portal(bus_.address());
  ASSERT_TRUE(portal.ok());
  auto keyboard = open();
  ASSERT_TRUE(keyboard);
  // Asked for before the offer is known: it goes ahead once it is.
  EXPECT_EQ(start(*keyboard), true);
  EXPECT_EQ(keyboard->state(), State::started);
  EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=-",
                                     "Start dialog=yes"}));
  EXPECT_EQ(token(), "token-1");
  struct stat info {};
  ASSERT_EQ(stat(token_file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(keyboard->hasRestoreToken());

  // Control+V, in order.
  keyboard->key(0xffe3, 29, true);
  keyboard->key('v', 47, true);
  keyboard->key('v', 47, false);
  keyboard->key(0xffe3, 29, false);
  EXPECT_EQ(portal.lines(4), (Lines{"keysym 65507 1", "keysym 118 1", "keysym 118 0", "keysym 65507 0"}));
  // A second start finds the session running.
  EXPECT_EQ(start(*keyboard), true);

  keyboard.reset();
  EXPECT_EQ(portal.line(), "closed");
  keyboard = open();
  EXPECT_TRUE(keyboard->hasRestoreToken());
  EXPECT_EQ(start(*keyboard), true);
  EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=token-1",
                                     "Start dialog=no"}));
  EXPECT_EQ(token(), "token-2");
}

TEST_F(RemoteDesktopKeyboardTest, RefusedStartKeepsNoTokenAndAStaleTokenIsDropped) {
  PortalStandIn portal(bus_.address());
  ASSERT_TRUE(portal.command("deny", "deny"));
  auto keyboard = open();
  ASSERT_EQ(settled(*keyboard), State::offered);
  EXPECT_EQ(start(*keyboard), false);
  EXPECT_EQ(keyboard->state(), State::refused);
  EXPECT_FALSE(std::filesystem::exists(token_file_));
  keyboard->key('v', 47, true);  // nothing to send it to
  EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=-",
                                     "Start dialog=yes"}));
  EXPECT_EQ(portal.line(300ms), std::nullopt);

  // A token the portal no longer knows (revoked, or from another portal): the user is asked,
  // says no, and the token is gone.
  std::filesystem::create_directories(token_file_.parent_path());
  std::ofstream(token_file_) << "token-old\n";
  keyboard = open();
  EXPECT_TRUE(keyboard->hasRestoreToken());
  EXPECT_EQ(start(*keyboard), false);
  EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=token-old",
                                     "Start dialog=yes"}));
  EXPECT_FALSE(keyboard->hasRestoreToken());
  EXPECT_FALSE(std::filesystem::exists(token_file_));
}

TEST_F(RemoteDesktopKeyboardTest, KeyCodesWhereThePortalTakesNoKeysyms) {
  PortalStandIn portal(bus_.address(), {"--no-keysym"});
  auto keyboard = open();
  ASSERT_EQ(start(*keyboard), true);
  portal.lines(3);
  keyboard->key(0xffe3, 29, true);
  keyboard->key('v', 47, true);
  keyboard->key('v', 47, false);
  keyboard->key(0xffe3, 29, false);
  EXPECT_EQ(portal.lines(4), (Lines{"keycode 29 1", "keycode 47 1", "keycode 47 0", "keycode 29 0"}));
}

TEST_F(RemoteDesktopKeyboardTest, SessionThePortalEndsIsNoLongerStarted) {
  PortalStandIn portal(bus_.address());
  auto keyboard = open();
  ASSERT_EQ(start(*keyboard), true);
  portal.lines(3);
  ASSERT_TRUE(portal.command("close", "ended"));
  EXPECT_TRUE(owner_.until([&] { return keyboard->state() == State::offered; }));
  // Started again on request, with the token of the ended session.
  EXPECT_EQ(start(*keyboard), true);
  EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=token-1",
                                     "Start dialog=no"}));
}

TEST_F(RemoteDesktopKeyboardTest, WithoutAKeyboardOfferOrAPortalItIsAbsent) {
  struct Case {
    std::vector<std::string> options;
    bool run;  // false: no portal on the bus at all
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"--types", "2"}, true, "the desktop portal offers no remote-desktop keyboard"},
      {{}, false, "no desktop portal answers on the session bus"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<PortalStandIn> portal;
    if (c.run) portal = std::make_unique<PortalStandIn>(bus_.address(), c.options);
    auto keyboard = open();
    EXPECT_EQ(settled(*keyboard), State::absent);
    EXPECT_EQ(keyboard->absentReason().rfind(c.reason, 0), 0u) << keyboard->absentReason();
    EXPECT_EQ(start(*keyboard), false);
  }
  // Version 1 portals keep nothing: no persistence asked for, no token.
  PortalStandIn old(bus_.address(), {"--version", "1"});
  auto keyboard = open();
  EXPECT_EQ(start(*keyboard), true);
  EXPECT_EQ(old.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=- token=-", "Start dialog=yes"}));
  EXPECT_FALSE(keyboard->hasRestoreToken());
}

TEST(RemoteDesktopKeyboard, NoSessionBusAnnouncedIsNoKeyboard) {
  ::platform::testing::ScopedEnv unset("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  EXPECT_EQ(RemoteDesktopKeyboard::open({"/nonexistent/token"}, [](std::function<void()>) {}), nullptr);
}

}  // namespace remote_desktop_keyboard_test
}  // namespace
}  // namespace platform::portal
