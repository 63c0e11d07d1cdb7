#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace orvik::meet {

// Cuts standard input into lines in time linear in its length. A line longer than `maxLine`
// bytes is dropped whole, up to its line end: no control line comes near that, and what is
// held stays bounded however long a line runs.
class InputLines {
 public:
  using OnLine = std::function<void(const std::string& line)>;

  explicit InputLines(size_t maxLine = 65536) : maxLine_(maxLine) {}

  // Calls `onLine` for every line the bytes complete (without its "\n").
  void feed(const char* data, size_t size, const OnLine& onLine);
  // At the end of input: the last line when it had no line end.
  void finish(const OnLine& onLine);

  size_t held() const { return pending_.size(); }

 private:
  size_t maxLine_;
  std::string pending_;
  bool dropping_ = false;
};

}  // namespace orvik::meet
