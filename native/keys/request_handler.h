#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>

namespace orvik::keys {

// The commands a request can run.
class Commands {
 public:
  virtual ~Commands() = default;
  virtual bool listen(const std::string& which) = 0;
  virtual bool keysAccess() = 0;
  virtual bool pasteAccess() = 0;
  virtual void ask(const std::string& what) = 0;
  virtual nlohmann::json where() = 0;
  virtual void paste(const std::string& text, std::function<void(bool)> done) = 0;
  virtual bool copy(const std::string& text) = 0;
};

// Parses request lines, runs them and writes one reply line per request. Main thread only.
class RequestHandler {
 public:
  using Writer = std::function<void(const std::string&)>;
  RequestHandler(Commands& commands, Writer writer)
      : commands_(commands), writer_(std::move(writer)) {}

  void handle(const std::string& line);
  // Writes one compact JSON line; a value that cannot be written is dropped.
  void send(const nlohmann::json& object);

 private:
  Commands& commands_;
  Writer writer_;
};

}  // namespace orvik::keys
