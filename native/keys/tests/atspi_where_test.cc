// orvik-keys against a real accessibility bus: a private Xvfb, session bus and AT-SPI bus, and a
// GTK window that registers on it.
#include <gtest/gtest.h>

#include "accessibility_session.h"
#include "keys_process.h"
#include "platform/testing/temp_dir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

namespace orvik::keys {
namespace {
namespace atspi_where_test {

using nlohmann::json;
using testing::KeysProcess;
using testing::Xvfb;
using namespace std::chrono_literals;
using testing::AccessibilitySession;
using testing::Env;

struct Geometry {
  unsigned long xid = 0;
  double x = 0, y = 0, w = 0, h = 0;     // the window
  double ex = 0, ey = 0, ew = 0, eh = 0;  // the entry
};

// The toolkit's bridge offers a direct connection to the application, in its runtime folder;
// without a usable folder (and with toolkits that have no such offer) every call goes through
// the accessibility bus. Both paths are run.
enum class Route { kDirect, kBusOnly };

class KeysWithAccessibilityBus : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok());
    display_ = XOpenDisplay(xvfb_.name().c_str());
    ASSERT_NE(display_, nullptr);

    Env env = testing::x11Session(xvfb_.name());
    env["XDG_RUNTIME_DIR"] = runtime_;
    env["HOME"] = runtime_;
    session_ = std::make_unique<AccessibilitySession>(env);
    ASSERT_TRUE(session_->ok()) << "the accessibility bus did not come up";
    env_ = session_->env();

    Env app_env = env_;
    // A file where the folder should be: the bridge cannot make its socket there.
    std::string app_runtime = runtime_;
    if (GetParam() == Route::kBusOnly) {
      app_runtime = runtime_ + "/not-a-folder";
      close(open(app_runtime.c_str(), O_CREAT | O_WRONLY, 0600));
    }
    app_env["XDG_RUNTIME_DIR"] = app_runtime;
    app_ = testing::gtkTarget(app_env);
    ASSERT_TRUE(app_) << "the GTK window did not start";
    socket_dir_ = app_runtime + "/at-spi2-socket-" + std::to_string(app_->pid());
    geometry_ = geometry();
    ASSERT_NE(geometry_.xid, 0u);
    // What a window manager would announce for the window that has the focus.
    long id = static_cast<long>(geometry_.xid);
    XChangeProperty(display_, DefaultRootWindow(display_),
                    XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    XSync(display_, False);
  }

  void TearDown() override {
    keys_.reset();
    app_.reset();
    session_.reset();
    if (display_) XCloseDisplay(display_);
  }

  Geometry geometry() {
    Geometry g;
    auto line = app_->ask("where");
    if (!line) return g;
    std::istringstream in(*line);
    in >> g.xid >> g.x >> g.y >> g.w >> g.h >> g.ex >> g.ey >> g.ew >> g.eh;
    return g;
  }

  KeysProcess& keys() {
    if (!keys_) keys_ = std::make_unique<KeysProcess>(env_);
    return *keys_;
  }

  json windowRect() const {
    return {{"x", geometry_.x}, {"y", geometry_.y}, {"w", geometry_.w}, {"h", geometry_.h}};
  }

  Xvfb xvfb_;
  Display* display_ = nullptr;
  ::platform::testing::TempDir runtimeDir_{"orvik-atspi"};
  std::string runtime_ = runtimeDir_.path().string();
  std::string socket_dir_;
  Env env_;
  std::unique_ptr<AccessibilitySession> session_;
  std::unique_ptr<::platform::testing::ChildProcess> app_;
  std::unique_ptr<KeysProcess> keys_;
  Geometry geometry_;
};

TEST_P(KeysWithAccessibilityBus, FocusedEntryGivesItsCaretTheWindowAndEditable) {
  ASSERT_EQ(app_->ask("entry 5"), "ok");
  json reply = keys().request({{"id", 1}, {"do", "where"}});
  // The bridge opens its direct connection once a client first asks for it.
  EXPECT_EQ(std::filesystem::exists(socket_dir_), GetParam() == Route::kDirect);
  EXPECT_EQ(reply["id"], 1);
  EXPECT_EQ(reply["app"], "GtkTarget");
  EXPECT_EQ(reply["window"], windowRect());
  EXPECT_EQ(reply["editable"], true);
  ASSERT_TRUE(reply["caret"].is_object()) << reply.dump();
  json caret = reply["caret"];
  EXPECT_EQ(caret["w"], 0.0);
  EXPECT_GT(caret["h"].get<double>(), 0.0);
  // Inside the entry, which is inside the window.
  const auto& g = geometry_;
  EXPECT_GT(caret["x"].get<double>(), g.ex);
  EXPECT_LT(caret["x"].get<double>(), g.ex + g.ew);
  EXPECT_GE(caret["y"].get<double>(), g.ey);
  EXPECT_LE(caret["y"].get<double>() + caret["h"].get<double>(), g.ey + g.eh);
  EXPECT_GE(g.ex, g.x);
  EXPECT_LE(g.ex + g.ew, g.x + g.w);

  // The same program follows the caret: start of the text, then its end (past the last
  // character, where the answer comes from the right edge of that character).
  ASSERT_EQ(app_->ask("entry 0"), "ok");
  json start = keys().request({{"id", 2}, {"do", "where"}});
  ASSERT_EQ(app_->ask("entry 11"), "ok");
  json end = keys().request({{"id", 3}, {"do", "where"}});
  ASSERT_TRUE(start["caret"].is_object()) << start.dump();
  ASSERT_TRUE(end["caret"].is_object()) << end.dump();
  EXPECT_LT(start["caret"]["x"].get<double>(), caret["x"].get<double>());
  EXPECT_GT(end["caret"]["x"].get<double>(), caret["x"].get<double>());
  EXPECT_LT(end["caret"]["x"].get<double>(), g.ex + g.ew);
  EXPECT_EQ(start["caret"]["y"], caret["y"]);
  EXPECT_EQ(end["caret"]["y"], caret["y"]);
  EXPECT_EQ(keys().errors(), "");
}

TEST_P(KeysWithAccessibilityBus, FocusedButtonIsNotEditableAndFocusIsReadFresh) {
  ASSERT_EQ(app_->ask("entry 3"), "ok");
  EXPECT_EQ(keys().request({{"id", 1}, {"do", "where"}})["editable"], true);
  ASSERT_EQ(app_->ask("button"), "ok");
  // On a loaded machine a state query can run into the bus time-out, which reads as no focused
  // element (null); a stale answer would be true.
  json reply = keys().request({{"id", 2}, {"do", "where"}});
  for (int i = 0; i < 4 && reply["editable"].is_null(); ++i) {
    reply = keys().request({{"id", 2}, {"do", "where"}});
  }
  EXPECT_EQ(reply["editable"], false) << reply.dump();
  EXPECT_EQ(reply["window"], windowRect());
  EXPECT_EQ(reply["app"], "GtkTarget");
  EXPECT_EQ(keys().errors(), "");
}

TEST_P(KeysWithAccessibilityBus, AccessIsGrantedWhenTheBusAnswers) {
  EXPECT_EQ(keys().request({{"id", 1}, {"do", "access"}}),
            json({{"id", 1}, {"keys", true}, {"paste", true}}));
}

TEST_P(KeysWithAccessibilityBus, StoppedApplicationCostsAtMostTheTimeOutAndRecovers) {
  ASSERT_EQ(app_->ask("entry 5"), "ok");
  ASSERT_EQ(keys().request({{"id", 1}, {"do", "where"}})["editable"], true);

  ASSERT_EQ(kill(app_->pid(), SIGSTOP), 0);
  // One call to the silent application waits for the time-out; the default D-Bus wait
  // would be 25 s.
  for (int id : {2, 3}) {
    auto started = std::chrono::steady_clock::now();
    keys().send(json({{"id", id}, {"do", "where"}}).dump());
    auto reply = keys().json(10s);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(reply.has_value());
    EXPECT_LT(took, 2500ms);
    // The window comes from the display server, the rest is missing.
    EXPECT_EQ(*reply, json({{"id", id}, {"app", "GtkTarget"}, {"window", windowRect()},
                            {"caret", nullptr}, {"editable", nullptr}}));
  }

  ASSERT_EQ(kill(app_->pid(), SIGCONT), 0);
  ASSERT_EQ(app_->ask("entry 5"), "ok");
  json again = keys().request({{"id", 4}, {"do", "where"}});
  EXPECT_EQ(again["editable"], true) << again.dump();
  EXPECT_TRUE(again["caret"].is_object());
  EXPECT_EQ(keys().errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Routes, KeysWithAccessibilityBus,
                         ::testing::Values(Route::kDirect, Route::kBusOnly),
                         [](const ::testing::TestParamInfo<Route>& info) {
                           return info.param == Route::kDirect ? "Direct" : "BusOnly";
                         });

}  // namespace atspi_where_test
}  // namespace
}  // namespace orvik::keys
