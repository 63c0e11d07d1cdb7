// orvik-keys in a real Wayland session (Weston with XWayland) with a GTK window on XWayland and
// one on Wayland itself, the accessibility bus, and a stand-in desktop portal whose keyboard
// types into the session as the user's keyboard does.
#include <gtest/gtest.h>

#include "accessibility_session.h"
#include "keys_process.h"
#include "platform/portal/testing/portal_standin.h"
#include "weston_session.h"
#include "x11_fixtures.h"

namespace orvik::keys {
namespace {
namespace weston_test {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::portal::testing::PortalStandIn;
using testing::AccessibilitySession;
using testing::ClipboardOwner;
using testing::Env;
using testing::KeysProcess;
using testing::User;
using testing::valueOf;
using testing::WestonSession;
using Lines = std::vector<std::string>;

// Requests "where" until its app is `app` and an element in it has the focus (a new window
// takes the focus, and then gives it to its entry, in its own time).
json whereOnceFocused(KeysProcess& keys, const std::string& app) {
  const auto deadline = std::chrono::steady_clock::now() + KeysProcess::kReplyWait;
  json reply;
  do {
    reply = keys.request({{"id", "w"}, {"do", "where"}});
    if (reply["app"] == app && !reply["editable"].is_null()) break;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return reply;
}

// The window's text once it is `expected`, or as it is when that does not come in time: a
// window pastes in its own time, after the paste was answered.
std::string textOnce(::platform::testing::ChildProcess& window, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + KeysProcess::kReplyWait;
  std::string text;
  while ((text = window.ask("text").value_or("")) != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  return text;
}

// Key events written within a short while.
std::vector<std::string> events(KeysProcess& keys, std::chrono::milliseconds first) {
  std::vector<std::string> out;
  while (auto line = keys.json(out.empty() ? first : 300ms)) out.push_back(line->value("ev", line->dump()));
  return out;
}

TEST(KeysInWeston, XWaylandWindowAsOnX11AndWaylandWindowThroughThePortal) {
  WestonSession weston;
  ASSERT_TRUE(weston.ok()) << "Weston did not start";
  ::platform::testing::TempDir data("orvik-data");
  Env env = weston.clientEnv();
  env["HOME"] = data.path().string();
  env["AT_SPI_BUS_ADDRESS"] = std::nullopt;
  AccessibilitySession accessibility(env);
  ASSERT_TRUE(accessibility.ok()) << "the accessibility bus did not come up";
  env = accessibility.env();
  PortalStandIn portal(*env["DBUS_SESSION_BUS_ADDRESS"], {"--replay", weston.outer()});
  ASSERT_TRUE(portal.ok());
  ClipboardOwner owner(weston.xwayland(), {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"}});
  User user(weston.outer());
  ASSERT_TRUE(user.ok());

  Env x_env = env;
  x_env["GDK_BACKEND"] = "x11";
  auto x_window = testing::gtkTarget(x_env, {"hello world", "orvik-x-target"});
  ASSERT_TRUE(x_window);
  Env keys_env = env;
  keys_env["XDG_DATA_HOME"] = data.path().string();
  keys_env["ORVIK_INPUT_DIR"] = "/nonexistent/orvik-input";
  KeysProcess keys(keys_env);

  // The XWayland window has the focus: everything as on X11, but what holds for the session.
  ASSERT_EQ(x_window->ask("entry 11"), "ok");
  json x_where = whereOnceFocused(keys, "GtkTarget");
  EXPECT_TRUE(x_where["window"].is_object()) << x_where.dump();
  EXPECT_TRUE(x_where["caret"].is_object()) << x_where.dump();
  EXPECT_EQ(x_where["editable"], true);
  EXPECT_EQ(keys.request({{"id", 1}, {"do", "access"}}), json({{"id", 1}, {"keys", false}, {"paste", false}}));
  EXPECT_EQ(keys.request({{"id", 2}, {"do", "listen"}}), json({{"id", 2}, {"ok", false}}));
  user.tap(XK_Alt_L);
  EXPECT_EQ(events(keys, 5s), (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(keys.request({{"id", 3}, {"do", "paste"}, {"text", " into X"}}), json({{"id", 3}, {"ok", true}}));
  EXPECT_EQ(textOnce(*x_window, "hello world into X"), "hello world into X");

  // The Wayland window has the focus.
  Env wayland_env = env;
  wayland_env["GDK_BACKEND"] = "wayland";
  auto wayland_window = testing::gtkTarget(wayland_env, {"hello world", "orvik-wayland-target"});
  ASSERT_TRUE(wayland_window);
  ASSERT_EQ(wayland_window->ask("entry 11"), "ok");
  json wayland_where = whereOnceFocused(keys, "orvik-wayland-target");
  // Its place on the screen is not known: no window, no caret, rather than window-relative ones.
  EXPECT_EQ(wayland_where, json({{"id", "w"}, {"app", "orvik-wayland-target"}, {"window", nullptr},
                                 {"caret", nullptr}, {"editable", true}}));
  user.tap(XK_Alt_L);  // only X11 windows' keys reach the X11 watch
  EXPECT_EQ(events(keys, 1s), std::vector<std::string>{});
  EXPECT_EQ(keys.request({{"id", 4}, {"do", "paste"}, {"text", " lost"}}), json({{"id", 4}, {"ok", false}}));
  EXPECT_EQ(wayland_window->ask("text"), "hello world");

  // Allowed through the portal: pasted, and the clipboard is the user's again.
  EXPECT_EQ(keys.request({{"id", 5}, {"do", "ask"}}), json({{"id", 5}, {"ok", true}}));
  EXPECT_EQ(portal.lines(3).size(), 3u);
  for (int i = 0; i < 100 && keys.request({{"id", 6}, {"do", "access"}})["paste"] != true; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(keys.request({{"id", 7}, {"do", "paste"}, {"text", " into Wayland"}}), json({{"id", 7}, {"ok", true}}));
  EXPECT_EQ(portal.lines(4), (Lines{"keysym 65507 1", "keysym 118 1", "keysym 118 0", "keysym 65507 0"}));
  EXPECT_EQ(textOnce(*wayland_window, "hello world into Wayland"), "hello world into Wayland");
  auto reader = platform::x11::Clipboard::open(weston.xwayland());
  ASSERT_TRUE(reader);
  auto after = reader->read(1s);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(valueOf(*after, "UTF8_STRING"), "earlier");

  keys.closeInput();
  EXPECT_EQ(keys.wait(), 0);
}

}  // namespace weston_test
}  // namespace
}  // namespace orvik::keys
