#include "keys/request_handler.h"

#include "platform/base/utf8_text.h"

namespace orvik::keys {
namespace {

std::string stringArgument(const nlohmann::json& request, const char* key,
                           const std::string& fallback) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

// Copying and writing a value recurse once per level: a request nested deeper than this is
// treated as unreadable rather than crashing the program.
constexpr int kMaxDepth = 512;

}  // namespace

void RequestHandler::handle(const std::string& line) {
  bool too_deep = false;
  // A request is text: bytes that are no UTF-8 read as U+FFFD, so a text cut inside a
  // character is still pasted and answered rather than dropped with no reply.
  nlohmann::json request = nlohmann::json::parse(
      platform::mendUtf8(line),
      [&too_deep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxDepth) too_deep = true;
        return true;
      },
      false);
  if (too_deep || request.is_discarded() || !request.is_object()) return;
  nlohmann::json id = request.contains("id") ? request["id"] : nlohmann::json(nullptr);
  std::string command = stringArgument(request, "do", "");

  nlohmann::json reply;
  if (command == "listen") {
    reply = {{"ok", commands_.listen(stringArgument(request, "key", "left-option"))}};
  } else if (command == "access") {
    reply = {{"keys", commands_.keysAccess()}, {"paste", commands_.pasteAccess()}};
  } else if (command == "ask") {
    commands_.ask(stringArgument(request, "what", ""));
    reply = {{"ok", true}};
  } else if (command == "where") {
    reply = commands_.where();
  } else if (command == "paste") {
    commands_.paste(stringArgument(request, "text", ""), [this, id](bool ok) {
      send({{"id", id}, {"ok", ok}});
    });
    return;
  } else if (command == "copy") {
    reply = {{"ok", commands_.copy(stringArgument(request, "text", ""))}};
  } else {
    reply = {{"error", "unknown"}};
  }
  reply["id"] = id;
  send(reply);
}

void RequestHandler::send(const nlohmann::json& object) {
  std::string text;
  try {
    // Names from the display (a window's class) are bytes of any encoding: write what is no
    // UTF-8 as U+FFFD rather than dropping the reply its caller waits for.
    text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception&) {
    return;
  }
  writer_(text + "\n");
}

}  // namespace orvik::keys
