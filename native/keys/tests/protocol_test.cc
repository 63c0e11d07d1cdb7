// The request/reply protocol seen from outside, with no display (every permission false).
#include <gtest/gtest.h>

#include <chrono>

#include "keys_process.h"

namespace orvik::keys {
namespace {
namespace protocol_test {

using nlohmann::json;
using testing::KeysProcess;

KeysProcess withoutDisplay() {
  return KeysProcess(testing::x11Session(std::nullopt));
}

TEST(KeysProtocol, RepliesEchoIdsAndAnswerEachCommand) {
  auto keys = withoutDisplay();
  struct Case {
    json request;
    json expected;
  };
  std::vector<Case> cases = {
      {{{"id", 7}, {"do", "access"}}, {{"id", 7}, {"keys", false}, {"paste", false}}},
      {{{"do", "access"}}, {{"id", nullptr}, {"keys", false}, {"paste", false}}},
      {{{"id", {{"a", {1, "b"}}}}, {"do", "LISTEN"}}, {{"id", {{"a", {1, "b"}}}}, {"error", "unknown"}}},
      {{{"id", {1, 2}}}, {{"id", {1, 2}}, {"error", "unknown"}}},
      {{{"id", "s"}, {"do", 5}}, {{"id", "s"}, {"error", "unknown"}}},
      {{{"id", 2.5}, {"do", "ask"}, {"what", "keys"}}, {{"id", 2.5}, {"ok", true}}},
      {{{"id", 3}, {"do", "ask"}}, {{"id", 3}, {"ok", true}}},
      {{{"id", 4}, {"do", "listen"}, {"key", "right"}}, {{"id", 4}, {"ok", false}}},
      {{{"id", 5}, {"do", "paste"}, {"text", "x"}}, {{"id", 5}, {"ok", false}}},
      {{{"id", 6}, {"do", "copy"}}, {{"id", 6}, {"ok", false}}},
      {{{"id", 8}, {"do", "where"}},
       {{"id", 8}, {"app", nullptr}, {"caret", nullptr}, {"window", nullptr}, {"editable", nullptr}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys.request(c.request), c.expected) << c.request.dump();
  }
  keys.closeInput();
  EXPECT_EQ(keys.wait(), 0);
  // Why, once, however many requests it made fail; the answers themselves stay as they were.
  EXPECT_EQ(keys.errors(),
            "orvik-keys: no X display could be opened (DISPLAY is not set), so paste, copy and the "
            "focused window are not available: run orvik-keys inside the desktop session, or set "
            "DISPLAY to its display (for example DISPLAY=:0)\n");
}

TEST(KeysProtocol, ADisplayThatCannotBeOpenedIsNamed) {
  auto env = testing::x11Session("unix:/nonexistent/orvik-display");
  KeysProcess keys(env);
  EXPECT_EQ(keys.request({{"id", 1}, {"do", "copy"}, {"text", "x"}}), json({{"id", 1}, {"ok", false}}));
  keys.closeInput();
  EXPECT_EQ(keys.wait(), 0);
  EXPECT_EQ(keys.errors(),
            "orvik-keys: no X display could be opened at DISPLAY=unix:/nonexistent/orvik-display, so "
            "paste, copy and the focused window are not available: check that its X server "
            "(XWayland on a Wayland session) runs and that XAUTHORITY lets this user in\n");
}

TEST(KeysProtocol, LinesThatAreNotObjectsGetNoReply) {
  auto keys = withoutDisplay();
  // An "id" nested so deep that echoing it would exhaust the stack is not served either.
  std::string deep = "{\"do\":\"access\",\"id\":" + std::string(200000, '[') +
                     std::string(200000, ']') + "}";
  for (std::string line : {"[1,2]", "\"access\"", "{\"id\":1,", "", "42", "null", "\xff\xfe",
                           deep.c_str()}) {
    keys.send(line);
  }
  // The next good line is still served, and it is the first output.
  EXPECT_EQ(keys.request({{"id", 9}, {"do", "nope"}}), json({{"id", 9}, {"error", "unknown"}}));
  keys.closeInput();
  EXPECT_FALSE(keys.line(std::chrono::milliseconds(300)).has_value());
  EXPECT_EQ(keys.wait(), 0);
}

TEST(KeysProtocol, OverlongLineIsRefusedAndTheNextServed) {
  auto keys = withoutDisplay();
  // One byte past the program's 16 MiB limit.
  std::string text((std::size_t{16} << 20) + 1, 'x');
  const std::string prefix = R"({"id":1,"do":"copy","text":")";
  text.replace(0, prefix.size(), prefix);
  keys.send(text);
  EXPECT_EQ(keys.json().value_or(json()), json({{"id", nullptr}, {"error", "request too long"}}));
  EXPECT_EQ(keys.request({{"id", 2}, {"do", "nope"}}), json({{"id", 2}, {"error", "unknown"}}));
  keys.closeInput();
  EXPECT_EQ(keys.wait(), 0);
}

TEST(KeysProtocol, EndOfInputAnswersQueuedRequestsThenExits) {
  auto keys = withoutDisplay();
  for (int i = 0; i < 20; ++i) keys.send(json({{"id", i}, {"do", "x"}}).dump());
  keys.closeInput();
  for (int i = 0; i < 20; ++i) {
    auto reply = keys.json();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["id"], i);
  }
  EXPECT_EQ(keys.wait(), 0);
}

}  // namespace protocol_test
}  // namespace
}  // namespace orvik::keys
