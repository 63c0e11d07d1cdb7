// orvik-keys against a private Xvfb: the Alt-key watch, paste, copy and where.
#include <gtest/gtest.h>

#include "keys_process.h"
#include "x11_fixtures.h"

#include <set>
#include <thread>

namespace orvik::keys {
namespace {
namespace x11_keys_test {

using nlohmann::json;
using platform::x11::Clipboard;
using platform::x11::ClipboardContents;
using testing::ClipboardOwner;
using testing::KeysProcess;
using testing::TargetWindow;
using testing::User;
using testing::valueOf;
using testing::Xvfb;
using namespace std::chrono_literals;

class KeysOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    user_ = std::make_unique<User>(xvfb_.name());
    ASSERT_TRUE(user_->ok());
    reader_ = Clipboard::open(xvfb_.name());
  }
  std::unique_ptr<KeysProcess> start() {
    return std::make_unique<KeysProcess>(testing::x11Session(xvfb_.name()));
  }
  // Events written within a short while, as "ev" values. The first may be slow to come on a
  // loaded machine; the rest follow it closely.
  static std::vector<std::string> events(KeysProcess& keys, std::chrono::milliseconds wait = 400ms) {
    std::vector<std::string> out;
    std::chrono::milliseconds first = std::max(wait, std::chrono::milliseconds(5000));
    while (auto line = keys.json(out.empty() ? first : wait)) {
      out.push_back((*line).value("ev", line->dump()));
    }
    return out;
  }
  using Events = std::vector<std::string>;

  Xvfb xvfb_;
  std::unique_ptr<User> user_;
  std::unique_ptr<Clipboard> reader_;
};

TEST_F(KeysOnX11, AccessAnswersTrueWithTheNeededExtensions) {
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "access"}}),
            json({{"id", 1}, {"keys", true}, {"paste", true}}));
}

TEST_F(KeysOnX11, AltAloneGivesDownAndUpWithWhatHappensWhileHeld) {
  auto keys = start();
  ASSERT_EQ(keys->request({{"id", 1}, {"do", "listen"}}), json({{"id", 1}, {"ok", true}}));

  user_->tap(XK_a);  // nothing while not held
  user_->click();
  user_->key(XK_Alt_L, true);
  user_->click();
  user_->tap(XK_a);
  user_->tap(XK_Shift_L);  // press and release of another modifier: both count
  user_->scroll();
  user_->tap(XK_Alt_R);
  user_->key(XK_Alt_L, false);
  user_->tap(XK_a);
  EXPECT_EQ(events(*keys), (Events{"down", "click", "other", "other", "other", "scroll", "other",
                                   "other", "up"}));

  // With Control (or Shift, or Super) already down, Alt is not alone: no down, no up.
  user_->key(XK_Control_L, true);
  user_->tap(XK_Alt_L);
  user_->key(XK_Control_L, false);
  // Caps Lock is not such a modifier.
  user_->tap(XK_Caps_Lock);
  user_->tap(XK_Alt_L);
  user_->tap(XK_Caps_Lock);
  EXPECT_EQ(events(*keys), (Events{"down", "up"}));

  // XTest keys from another client are user input too.
  user_->xtestKey(XK_Alt_L, true);
  user_->xtestKey(XK_Alt_L, false);
  EXPECT_EQ(events(*keys), (Events{"down", "up"}));
  EXPECT_EQ(keys->errors(), "");
}

// An application holding the keyboard and pointer grabs, as an open menu or a drag does.
class Grabber {
 public:
  explicit Grabber(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 100, 100, 0, 0, 0);
    XMapRaised(d_, window_);
    XSync(d_, False);
    for (int i = 0; i < 100 && !grabbed_; ++i) {
      grabbed_ = XGrabKeyboard(d_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                     GrabSuccess &&
                 XGrabPointer(d_, window_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                              None, None, CurrentTime) == GrabSuccess;
      if (!grabbed_) std::this_thread::sleep_for(10ms);
    }
    XSync(d_, False);
  }
  ~Grabber() { XCloseDisplay(d_); }
  bool grabbed() const { return grabbed_; }

 private:
  Display* d_;
  Window window_;
  bool grabbed_ = false;
};

TEST_F(KeysOnX11, AltIsWatchedWhileAnotherApplicationHoldsTheGrabs) {
  auto keys = start();
  ASSERT_EQ(keys->request({{"id", 1}, {"do", "listen"}})["ok"], true);
  Grabber grabber(xvfb_.name());
  ASSERT_TRUE(grabber.grabbed());
  user_->key(XK_Alt_L, true);
  user_->click();
  user_->tap(XK_a);
  user_->key(XK_Alt_L, false);
  EXPECT_EQ(events(*keys), (Events{"down", "click", "other", "up"}));
}

TEST_F(KeysOnX11, RightOptionSwitchDropsTheHeldLeftKey) {
  auto keys = start();
  ASSERT_EQ(keys->request({{"id", 1}, {"do", "listen"}, {"key", "right-option"}})["ok"], true);
  user_->tap(XK_Alt_L);  // not the watched key
  user_->tap(XK_Alt_R);
  EXPECT_EQ(events(*keys), (Events{"down", "up"}));

  ASSERT_EQ(keys->request({{"id", 2}, {"do", "listen"}})["ok"], true);
  user_->key(XK_Alt_L, true);
  EXPECT_EQ(events(*keys), (Events{"down"}));
  ASSERT_EQ(keys->request({{"id", 3}, {"do", "listen"}, {"key", "right-option"}})["ok"], true);
  user_->key(XK_Alt_L, false);  // held was dropped silently: its release writes nothing
  EXPECT_EQ(events(*keys), Events{});
}

TEST_F(KeysOnX11, PasteTypesControlVAndRestoresTheEarlierClipboard) {
  TargetWindow target(xvfb_.name());
  ClipboardOwner owner(xvfb_.name(), {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"},
                                      {"text/html", "text/html", 8, "<b>earlier</b>"}});
  auto keys = start();
  ASSERT_EQ(keys->request({{"id", 1}, {"do", "listen"}})["ok"], true);

  // The user still holds Shift: the chord goes out as Control+V alone, Shift stays down.
  user_->key(XK_Shift_L, true);
  keys->send(json({{"id", "p"}, {"do", "paste"}, {"text", "héllo wörld"}}).dump());
  // While the paste waits, the clipboard holds the text, marked secret for histories.
  std::this_thread::sleep_for(100ms);
  auto during = reader_->read(1s);
  ASSERT_TRUE(during.has_value());
  EXPECT_EQ(valueOf(*during, "UTF8_STRING"), "héllo wörld");
  EXPECT_EQ(valueOf(*during, "STRING"), "h\xe9llo w\xf6rld");
  EXPECT_EQ(valueOf(*during, "x-kde-passwordManagerHint"), "secret");

  EXPECT_EQ(keys->json(), json({{"id", "p"}, {"ok", true}}));
  EXPECT_EQ(target.pasted(), std::vector<std::string>{"héllo wörld"});
  ASSERT_EQ(target.states().size(), 1u);
  EXPECT_EQ(target.states()[0] & (ShiftMask | ControlMask | Mod1Mask), unsigned(ControlMask));
  EXPECT_TRUE(user_->isDown(XK_Shift_L));
  user_->key(XK_Shift_L, false);
  // The program's own keys never show up as events.
  EXPECT_EQ(events(*keys, 300ms), Events{});

  auto after = reader_->read(1s);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(valueOf(*after, "UTF8_STRING"), "earlier");
  EXPECT_EQ(valueOf(*after, "text/html"), "<b>earlier</b>");
  EXPECT_EQ(valueOf(*after, "x-kde-passwordManagerHint"), "<missing x-kde-passwordManagerHint>");
  EXPECT_EQ(keys->errors(), "");
}

TEST_F(KeysOnX11, SecondPasteInsideTheWindowStillRestoresTheUsersContents) {
  TargetWindow target(xvfb_.name());
  ClipboardOwner owner(xvfb_.name(), {{"UTF8_STRING", "UTF8_STRING", 8, "mine"}});
  auto keys = start();
  keys->send(json({{"id", 1}, {"do", "paste"}, {"text", "first"}}).dump());
  // The editor reads the clipboard in its own time; send the second paste once it has the
  // first, still well inside the first paste's restore delay.
  for (int i = 0; i < 1000 && target.pasted().empty(); ++i) std::this_thread::sleep_for(2ms);
  keys->send(json({{"id", 2}, {"do", "paste"}, {"text", "second"}}).dump());
  EXPECT_EQ(keys->json(), json({{"id", 1}, {"ok", true}}));
  EXPECT_EQ(keys->json(), json({{"id", 2}, {"ok", true}}));
  EXPECT_EQ(target.pasted(), (std::vector<std::string>{"first", "second"}));
  auto after = reader_->read(1s);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(valueOf(*after, "UTF8_STRING"), "mine");
}

TEST_F(KeysOnX11, EmptyClipboardIsEmptyAgainAfterPaste) {
  TargetWindow target(xvfb_.name());
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "paste"}, {"text", "x"}}), json({{"id", 1}, {"ok", true}}));
  auto after = reader_->read(1s);
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->empty());
}

TEST_F(KeysOnX11, EndOfInputDuringPasteRestoresBeforeExit) {
  TargetWindow target(xvfb_.name());
  ClipboardOwner owner(xvfb_.name(), {{"UTF8_STRING", "UTF8_STRING", 8, "keep me"}});
  auto keys = start();
  keys->send(json({{"id", 1}, {"do", "paste"}, {"text", "gone"}}).dump());
  keys->closeInput();
  EXPECT_EQ(keys->wait(), 0);
  EXPECT_FALSE(keys->line(100ms).has_value());  // that paste gets no reply
  // The program is gone, so its restored copy went with it unless a clipboard manager took
  // it; what must not survive is the pasted text.
  auto after = reader_->read(1s);
  ASSERT_TRUE(after.has_value());
  EXPECT_NE(valueOf(*after, "UTF8_STRING"), "gone");
}

// After a paste this program holds the user's own clipboard; when it ends, by the end of its
// input or by the signal a desktop sends when it quits, a clipboard manager gets a copy, or the
// user's text would go with the program. A paste still waiting gives the manager the user's text
// too, never the pasted one.
TEST_F(KeysOnX11, TheClipboardGoesToTheManagerWhenTheProgramEnds) {
  TargetWindow target(xvfb_.name());
  for (const int signal : {0, SIGTERM, SIGINT, SIGHUP}) {
    for (const bool waiting : {false, true}) {
      testing::ClipboardManager manager(xvfb_.name());
      ClipboardOwner owner(xvfb_.name(), {{"UTF8_STRING", "UTF8_STRING", 8, "mine"}});
      auto keys = start();
      keys->send(json({{"id", 1}, {"do", "paste"}, {"text", "dictated"}}).dump());
      if (waiting) {
        const std::size_t before = target.pasted().size();
        for (int i = 0; i < 1000 && target.pasted().size() == before; ++i) std::this_thread::sleep_for(2ms);
      } else {
        ASSERT_EQ(keys->json(), json({{"id", 1}, {"ok", true}}));
      }
      if (signal) {
        keys->signal(signal);
      } else {
        keys->closeInput();
      }
      EXPECT_EQ(keys->wait(), 0) << signal << " " << waiting;
      const auto saved = manager.saved();
      ASSERT_TRUE(saved.has_value()) << signal << " " << waiting;
      EXPECT_EQ(valueOf(*saved, "UTF8_STRING"), "mine") << signal << " " << waiting;
    }
  }
}

// A display server that does not answer holds the program inside a request; a signal still
// ends it, after a short grace, as it did before signals were handled.
TEST_F(KeysOnX11, ASignalEndsTheProgramWhileTheDisplayIsFrozen) {
  auto keys = start();
  ASSERT_EQ(keys->request({{"id", 1}, {"do", "copy"}, {"text", "held"}}), json({{"id", 1}, {"ok", true}}));
  xvfb_.pause(true);
  keys->send(json({{"id", 2}, {"do", "where"}}).dump());
  std::this_thread::sleep_for(200ms);
  keys->signal(SIGTERM);
  const int code = keys->wait(10s);
  xvfb_.pause(false);
  EXPECT_EQ(code, 128 + SIGTERM);
}

TEST_F(KeysOnX11, CopyLeavesTextOnTheClipboardIncludingLargeText) {
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "copy"}, {"text", "copied"}}), json({{"id", 1}, {"ok", true}}));
  auto now = reader_->read(1s);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(valueOf(*now, "UTF8_STRING"), "copied");
  EXPECT_EQ(valueOf(*now, "x-kde-passwordManagerHint"), "secret");

  // Larger than one request: goes out with INCR.
  std::string big(3 * reader_->incrChunkSize() + 17, 'z');
  EXPECT_EQ(keys->request({{"id", 2}, {"do", "copy"}, {"text", big}}), json({{"id", 2}, {"ok", true}}));
  auto large = reader_->read(5s);
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(valueOf(*large, "UTF8_STRING").size(), big.size());

  EXPECT_EQ(keys->request({{"id", 3}, {"do", "copy"}}), json({{"id", 3}, {"ok", true}}));
  auto empty = reader_->read(1s);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(valueOf(*empty, "UTF8_STRING"), "");
}

// Requests are text and replies JSON: bytes that are no UTF-8, in a request or in a window's
// class (Latin-1 by the old convention), read as U+FFFD; neither drops the reply.
TEST_F(KeysOnX11, BytesThatAreNoUtf8ReadAsReplacementCharacters) {
  TargetWindow target(xvfb_.name(), "Caf\xe9");
  auto keys = start();
  const std::string r = "\xEF\xBF\xBD";
  keys->send("{\"id\":\"p\xff\",\"do\":\"paste\",\"text\":\"ok \xff\xfe \xc3 \xe2\x82\"}");
  EXPECT_EQ(keys->json(), json({{"id", "p" + r}, {"ok", true}}));
  EXPECT_EQ(target.pasted(), std::vector<std::string>{"ok " + r + r + " " + r + " " + r});
  EXPECT_EQ(keys->request({{"id", 2}, {"do", "where"}}),
            json({{"id", 2}, {"app", "Caf" + r}, {"caret", nullptr}, {"window", nullptr}, {"editable", nullptr}}));
}

TEST_F(KeysOnX11, WhereWithoutAccessibilityBusNamesOnlyTheApp) {
  auto keys = start();
  EXPECT_EQ(keys->request({{"id", 1}, {"do", "where"}}),
            json({{"id", 1}, {"app", nullptr}, {"caret", nullptr}, {"window", nullptr},
                  {"editable", nullptr}}));
  TargetWindow target(xvfb_.name());
  EXPECT_EQ(keys->request({{"id", 2}, {"do", "where"}}),
            json({{"id", 2}, {"app", "TestEditor"}, {"caret", nullptr}, {"window", nullptr},
                  {"editable", nullptr}}));
}

// The display going away (a crashed or restarted X server) must not end the program: requests
// are answered as without a display, and everything works again once a server is back on the
// same display, the key watch included without a new "listen".
TEST(KeysDisplayLoss, AnsweredWithoutTheDisplayAndWorkingAgainWhenItIsBack) {
  auto first = Xvfb::onHighNumber();
  ASSERT_TRUE(first) << "Xvfb did not start";
  const std::string display = first->name();
  KeysProcess keys(testing::x11Session(display));
  {
    User user(display);
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(keys.request({{"id", 1}, {"do", "access"}}), json({{"id", 1}, {"keys", true}, {"paste", true}}));
    EXPECT_EQ(keys.request({{"id", 2}, {"do", "listen"}}), json({{"id", 2}, {"ok", true}}));
    EXPECT_EQ(keys.request({{"id", 3}, {"do", "copy"}, {"text", "before"}}), json({{"id", 3}, {"ok", true}}));
    user.key(XK_Alt_L, true);
    EXPECT_EQ(keys.json(), json({{"ev", "down"}}));
    // A paste still waiting to restore the clipboard when the server goes: its text is on the
    // clipboard (or, on a slow machine, it has already been answered; the reply is the same).
    keys.send(json({{"id", 4}, {"do", "paste"}, {"text", "in flight"}}).dump());
    auto reader = Clipboard::open(display);
    ASSERT_TRUE(reader);
    for (int i = 0; i < 100; ++i) {
      auto now = reader->read(1s);
      if (now && valueOf(*now, "UTF8_STRING") == "in flight") break;
      std::this_thread::sleep_for(5ms);
    }
  }  // this test's own connections go before the server does
  first->stop(SIGKILL);

  // The paste is answered all the same, and the key held when the display went is let go.
  std::set<std::string> lines;
  for (int i = 0; i < 2; ++i) {
    if (auto line = keys.json()) lines.insert(line->dump());
  }
  EXPECT_EQ(lines, (std::set<std::string>{json({{"id", 4}, {"ok", true}}).dump(), json({{"ev", "up"}}).dump()}));

  const std::vector<std::pair<json, json>> without = {
      {{{"id", 5}, {"do", "access"}}, {{"id", 5}, {"keys", false}, {"paste", false}}},
      {{{"id", 6}, {"do", "listen"}}, {{"id", 6}, {"ok", false}}},
      {{{"id", 7}, {"do", "copy"}, {"text", "lost"}}, {{"id", 7}, {"ok", false}}},
      {{{"id", 8}, {"do", "paste"}, {"text", "lost"}}, {{"id", 8}, {"ok", false}}},
      {{{"id", 9}, {"do", "where"}},
       {{"id", 9}, {"app", nullptr}, {"caret", nullptr}, {"window", nullptr}, {"editable", nullptr}}},
  };
  for (const auto& [request, reply] : without) EXPECT_EQ(keys.request(request), reply) << request.dump();

  Xvfb second(first->number());
  ASSERT_TRUE(second.ok()) << "Xvfb did not start again on " << display;
  User user(display);
  ASSERT_TRUE(user.ok());
  // The watch comes back by itself; until it has, a key press is not seen at all.
  std::optional<json> event;
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       !event && std::chrono::steady_clock::now() < deadline;) {
    user.tap(XK_Alt_L);
    event = keys.json(300ms);
  }
  EXPECT_EQ(event, json({{"ev", "down"}}));
  EXPECT_EQ(keys.json(), json({{"ev", "up"}}));

  EXPECT_EQ(keys.request({{"id", 10}, {"do", "access"}}), json({{"id", 10}, {"keys", true}, {"paste", true}}));
  EXPECT_EQ(keys.request({{"id", 11}, {"do", "copy"}, {"text", "after"}}), json({{"id", 11}, {"ok", true}}));
  auto reader = Clipboard::open(display);
  ASSERT_TRUE(reader);
  auto copied = reader->read(1s);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(valueOf(*copied, "UTF8_STRING"), "after");
  {
    TargetWindow target(display);
    EXPECT_EQ(keys.request({{"id", 12}, {"do", "paste"}, {"text", "pasted"}}), json({{"id", 12}, {"ok", true}}));
    EXPECT_EQ(target.pasted(), std::vector<std::string>{"pasted"});
    EXPECT_EQ(keys.request({{"id", 13}, {"do", "where"}})["app"], "TestEditor");
  }

  keys.closeInput();
  EXPECT_EQ(keys.wait(), 0);
  // The requests that failed while it was away say why, once.
  EXPECT_EQ(keys.errors(), "orvik-keys: no X display could be opened at DISPLAY=" + display +
                               ", so paste, copy and the focused window are not available: check that "
                               "its X server (XWayland on a Wayland session) runs and that XAUTHORITY "
                               "lets this user in\n");
}

}  // namespace x11_keys_test
}  // namespace
}  // namespace orvik::keys
