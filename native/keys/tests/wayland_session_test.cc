// orvik-keys on a Wayland session as its X11 side sees it: a display (standing in for XWayland)
// where no X window has the focus, which is what a focused Wayland window looks like from there,
// a private session bus, and a stand-in desktop portal on it.
#include <gtest/gtest.h>

#include "keys_process.h"
#include "platform/portal/testing/portal_standin.h"
#include "platform/testing/temp_dir.h"
#include "x11_fixtures.h"

namespace orvik::keys {
namespace {
namespace wayland_session_test {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::portal::testing::PortalStandIn;
using testing::ClipboardOwner;
using testing::KeysProcess;
using testing::TargetWindow;
using testing::valueOf;
using testing::Xvfb;
using Lines = std::vector<std::string>;

class KeysOnWaylandSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    ASSERT_TRUE(bus_.ok()) << "no session bus";
    reader_ = platform::x11::Clipboard::open(xvfb_.name());
  }
  std::unique_ptr<KeysProcess> start() {
    auto env = testing::x11Session(xvfb_.name());
    env["WAYLAND_DISPLAY"] = "wayland-orvik-test";
    env["DBUS_SESSION_BUS_ADDRESS"] = bus_.address();
    env["XDG_DATA_HOME"] = data_.path().string();
    return std::make_unique<KeysProcess>(env);
  }
  // "access" until its paste answer is `paste` (the portal answers in its own time).
  static bool pasteAccessBecomes(KeysProcess& keys, bool paste) {
    for (int i = 0; i < 100; ++i) {
      if (keys.request({{"id", "a"}, {"do", "access"}})["paste"] == paste) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  Xvfb xvfb_;
  ::platform::testing::SessionBus bus_;
  ::platform::testing::TempDir data_{"orvik-data"};
  std::unique_ptr<platform::x11::Clipboard> reader_;
};

const std::string kPasteHead = "orvik-keys: paste cannot reach the focused Wayland window";

TEST_F(KeysOnWaylandSession, WithoutAPortalPasteIntoAWaylandWindowIsRefusedAndSaidOnce) {
  ClipboardOwner owner(xvfb_.name(), {{"UTF8_STRING", "UTF8_STRING", 8, "mine"}});
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "access"}}), json({{"id", 1}, {"keys", false}, {"paste", false}}));
  EXPECT_EQ(keys->request({{"id", 2}, {"do", "paste"}, {"text", "lost"}}), json({{"id", 2}, {"ok", false}}));
  EXPECT_EQ(keys->request({{"id", 3}, {"do", "ask"}}), json({{"id", 3}, {"ok", true}}));
  const std::string line = kPasteHead +
                           ": X11 key presses reach only X11 windows, and no desktop portal answers on the "
                           "session bus (The name org.freedesktop.portal.Desktop was not provided by any "
                           ".service files); a desktop portal backend with remote desktop "
                           "(xdg-desktop-portal-gnome or xdg-desktop-portal-kde) provides it\n";
  EXPECT_TRUE(keys->errorsHold(line)) << keys->errors();
  EXPECT_EQ(keys->request({{"id", 4}, {"do", "paste"}, {"text", "lost"}}), json({{"id", 4}, {"ok", false}}));
  // The clipboard was never touched; copying still works, it needs no window.
  auto now = reader_->read(1s);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(valueOf(*now, "UTF8_STRING"), "mine");
  EXPECT_EQ(keys->request({{"id", 5}, {"do", "copy"}, {"text", "copied"}}), json({{"id", 5}, {"ok", true}}));
  keys->closeInput();
  EXPECT_EQ(keys->wait(), 0);
  const std::string errors = keys->errors();
  EXPECT_EQ(errors.find(line), errors.rfind(line)) << errors;
}

TEST_F(KeysOnWaylandSession, AllowedOnceThroughThePortalThenPastedAndRestoredWithoutAsking) {
  PortalStandIn portal(bus_.address());
  ASSERT_TRUE(portal.ok());
  ClipboardOwner owner(xvfb_.name(), {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"},
                                      {"text/html", "text/html", 8, "<b>earlier</b>"}});
  {
    auto keys = start();
    // Once the portal's offer is known, "access" says what is missing.
    const std::string offered = kPasteHead +
                                " until the user allows keyboard control through the desktop portal: send "
                                "{\"do\":\"ask\"} to ask once\n";
    for (int i = 0; i < 250 && keys->errors().find(offered) == std::string::npos; ++i) {
      EXPECT_EQ(keys->request({{"id", 0}, {"do", "access"}})["paste"], false);
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_NE(keys->errors().find(offered), std::string::npos) << keys->errors();
    EXPECT_EQ(keys->request({{"id", 1}, {"do", "paste"}, {"text", "early"}}), json({{"id", 1}, {"ok", false}}));
    EXPECT_EQ(keys->request({{"id", 2}, {"do", "ask"}}), json({{"id", 2}, {"ok", true}}));
    EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=-",
                                       "Start dialog=yes"}));
    ASSERT_TRUE(pasteAccessBecomes(*keys, true));

    keys->send(json({{"id", 3}, {"do", "paste"}, {"text", "héllo"}}).dump());
    EXPECT_EQ(portal.lines(4), (Lines{"keysym 65507 1", "keysym 118 1", "keysym 118 0", "keysym 65507 0"}));
    // While the chord is read, the clipboard holds the text, marked secret for histories.
    auto during = reader_->read(1s);
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(valueOf(*during, "UTF8_STRING"), "héllo");
    EXPECT_EQ(valueOf(*during, "x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(keys->json(), json({{"id", 3}, {"ok", true}}));
    auto after = reader_->read(1s);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(valueOf(*after, "UTF8_STRING"), "earlier");
    EXPECT_EQ(valueOf(*after, "text/html"), "<b>earlier</b>");
    keys->closeInput();
    EXPECT_EQ(keys->wait(), 0);
  }
  EXPECT_EQ(portal.line(), "closed");

  // The next start comes back with the portal's token: nobody is asked.
  auto keys = start();
  ASSERT_TRUE(pasteAccessBecomes(*keys, true));
  EXPECT_EQ(portal.lines(3), (Lines{"CreateSession", "SelectDevices types=1 persist=2 token=token-1",
                                     "Start dialog=no"}));
  EXPECT_EQ(keys->request({{"id", 4}, {"do", "paste"}, {"text", "again"}}), json({{"id", 4}, {"ok", true}}));
  EXPECT_EQ(portal.lines(4).size(), 4u);
  keys->closeInput();
  EXPECT_EQ(keys->wait(), 0);
  EXPECT_EQ(keys->errors().find(kPasteHead), std::string::npos) << keys->errors();
}

TEST_F(KeysOnWaylandSession, RefusedOrEndedByThePortalIsNoPaste) {
  PortalStandIn portal(bus_.address());
  ASSERT_TRUE(portal.command("deny", "deny"));
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "ask"}}), json({{"id", 1}, {"ok", true}}));
  EXPECT_EQ(portal.lines(3).size(), 3u);
  std::this_thread::sleep_for(200ms);  // a refusal changes nothing anyway
  EXPECT_EQ(keys->request({{"id", 2}, {"do", "access"}})["paste"], false);
  EXPECT_EQ(keys->request({{"id", 3}, {"do", "paste"}, {"text", "x"}}), json({{"id", 3}, {"ok", false}}));

  // Asked again and allowed, then ended by the portal (the user revoked it).
  ASSERT_TRUE(portal.command("grant", "grant"));
  keys->request({{"id", 4}, {"do", "ask"}});
  EXPECT_EQ(portal.lines(3).size(), 3u);
  ASSERT_TRUE(pasteAccessBecomes(*keys, true));
  ASSERT_TRUE(portal.command("close", "ended"));
  ASSERT_TRUE(pasteAccessBecomes(*keys, false));
  EXPECT_EQ(keys->request({{"id", 5}, {"do", "paste"}, {"text", "x"}}), json({{"id", 5}, {"ok", false}}));
  keys->closeInput();
  EXPECT_EQ(keys->wait(), 0);
  EXPECT_NE(keys->errors().find(kPasteHead + ": the user did not allow keyboard control"), std::string::npos)
      << keys->errors();
}

TEST_F(KeysOnWaylandSession, AFocusedXWindowIsPastedIntoThroughX11) {
  TargetWindow target(xvfb_.name());
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "paste"}, {"text", "into X"}}), json({{"id", 1}, {"ok", true}}));
  EXPECT_EQ(target.pasted(), std::vector<std::string>{"into X"});
}

}  // namespace wayland_session_test
}  // namespace
}  // namespace orvik::keys
