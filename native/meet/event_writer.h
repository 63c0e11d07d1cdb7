#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace orvik::meet {

class Value;

// Keys compare as unsigned bytes, which for UTF-8 is code-point order.
using Object = std::map<std::string, Value>;

// One value of an event line: a nested object, a Boolean, a double, a 64-bit integer or a text.
class Value {
 public:
  using Storage = std::variant<Object, bool, double, int64_t, std::string>;

  Value() : storage_(Object{}) {}
  Value(Object o) : storage_(std::move(o)) {}
  Value(bool b) : storage_(b) {}
  Value(double d) : storage_(d) {}
  Value(float f) : storage_(static_cast<double>(f)) {}
  template <typename I,
            std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  Value(I i) : storage_(static_cast<int64_t>(i)) {}
  Value(std::string s) : storage_(std::move(s)) {}
  Value(const char* s) : storage_(std::string(s)) {}

  const Storage& storage() const { return storage_; }

 private:
  Storage storage_;
};

// Compact JSON text of a value: sorted keys, no whitespace, shortest round-trip doubles with a
// fractional digit, "\/" for slashes. Texts that are not valid UTF-8 become "".
std::string json(const Value& value);

// The value rounded to two decimals, as event lines give seconds.
double hundredths(double x);

// Writes json(event) and a line feed to the event output in one locked sequence of writes.
// Never reports a failure: a failed write drops the rest of that line only.
void emit(const Object& event);

// Writes the process's last line and ends it with `code`: no line of another thread can follow.
[[noreturn]] void emitLast(const Object& event, int code);
// The same for a line already in JSON, line feed included; allocates nothing.
[[noreturn]] void emitLastLine(std::string_view line, int code);

// The process-wide lock held while the bytes of one line are written.
std::mutex& outLock();

// The descriptor event lines go to (1 unless a test points it at a pipe). Returns the old one.
int setEventOutput(int fd);

}  // namespace orvik::meet
