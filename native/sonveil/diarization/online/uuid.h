#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sonveil {

// A 128-bit UUID, kept as its canonical text (upper-case hexadecimal, 8-4-4-4-12 groups), so two
// values are equal exactly when their 128 bits are.
class Uuid {
 public:
  // A fresh random version-4 UUID.
  static Uuid random();
  // The UUID spelled by `text` in either letter case; none for anything else.
  static std::optional<Uuid> fromString(std::string_view text);

  const std::string& uuidString() const { return text_; }

  bool operator==(const Uuid&) const = default;
  auto operator<=>(const Uuid&) const = default;

 private:
  explicit Uuid(std::string canonical) : text_(std::move(canonical)) {}
  std::string text_;
};

// Wall-clock instant as seconds since 1970 with sub-second precision; the speaker records store
// and serialize their times in this form, so a record's times survive a JSON round trip exactly.
struct WallClockTime {
  double secondsSince1970 = 0;

  static WallClockTime now();
  WallClockTime addingSeconds(double seconds) const { return {secondsSince1970 + seconds}; }

  bool operator==(const WallClockTime&) const = default;
  auto operator<=>(const WallClockTime&) const = default;
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::Uuid> {
  std::size_t operator()(const sonveil::Uuid& uuid) const noexcept { return std::hash<std::string>{}(uuid.uuidString()); }
};
