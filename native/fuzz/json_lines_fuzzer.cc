// Request lines of the key companion: JSON objects, one a line, answered with JSON lines.
#include <cstdint>
#include <string>

#include "keys/request_handler.h"

namespace {

class NoDesktop : public orvik::keys::Commands {
 public:
  bool listen(const std::string&) override { return false; }
  bool keysAccess() override { return false; }
  bool pasteAccess() override { return false; }
  void ask(const std::string&) override {}
  nlohmann::json where() override { return nlohmann::json::object(); }
  void paste(const std::string&, std::function<void(bool)> done) override { done(false); }
  bool copy(const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NoDesktop desktop;
  orvik::keys::RequestHandler handler(desktop, [](const std::string&) {});
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    handler.handle(input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
