#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace sonveil {

// The case of `T` (a type with allCases() and rawValue()) whose raw value equals `raw`: the
// lookup every raw-valued enumeration shares.
template <typename T, typename Raw>
constexpr std::optional<T> caseWithRawValue(const Raw& raw) {
  for (T value : T::allCases()) {
    if (value.rawValue() == raw) return value;
  }
  return std::nullopt;
}

// One row of an enumeration's table: a case and its raw value. A table may also use its own row
// type with more columns, as long as it has `value` and `raw`.
template <typename Case, typename Raw>
struct RawValueRow {
  Case value;
  Raw raw;
};

// Base of the classes that wrap an `enum class Case : std::uint8_t`. The wrapper declares its
// enum, `using enum Case;`, `using CaseEnum::CaseEnum;`, the conversion back to Case (the base
// cannot declare it: Case is not known yet where the base is named) and one table `cases`: the
// bare cases, or rows with `value` and `raw`. The table's order is allCases()'s order;
// rawValue() and fromRawValue() exist for rows. The table may be defined in a source file when
// its rows hold more than constants.
//
//   class Precision : public CaseEnum<Precision> {
//    public:
//     enum class Case : std::uint8_t { int8, fp16 };
//     using enum Case;
//     using CaseEnum::CaseEnum;
//     constexpr operator Case() const noexcept { return caseValue(); }
//     static constexpr RawValueRow<Case, std::string_view> cases[] = {{int8, "int8"}, {fp16, "fp16"}};
//   };
template <typename Derived>
class CaseEnum {
 public:
  // `D` keeps Derived::Case from being looked up before Derived is complete.
  template <typename C, typename D = Derived>
    requires std::same_as<C, typename D::Case>
  constexpr CaseEnum(C value) noexcept : value_(static_cast<std::uint8_t>(value)) {
    static_assert(std::is_same_v<std::underlying_type_t<C>, std::uint8_t>);
  }

  static constexpr auto allCases() noexcept {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Derived, sizeof...(I)>{Derived(caseOf(Derived::cases[I]))...};
    }(std::make_index_sequence<std::size(Derived::cases)>{});
  }

  constexpr auto rawValue() const noexcept { return row().raw; }

  // The case whose raw value equals `raw` exactly (case-sensitive for text), else none.
  template <typename Raw>
  static constexpr std::optional<Derived> fromRawValue(const Raw& raw) noexcept {
    for (const auto& row : Derived::cases) {
      if (row.raw == raw) return Derived(row.value);
    }
    return std::nullopt;
  }

 protected:
  constexpr auto caseValue() const noexcept { return static_cast<typename Derived::Case>(value_); }

  // The table row of this case, for wrappers whose rows carry more columns.
  constexpr const auto& row() const noexcept {
    // Tables list their cases in declaration order, so the row is usually at the case's index.
    if (value_ < std::size(Derived::cases) && Derived::cases[value_].value == caseValue()) {
      return Derived::cases[value_];
    }
    for (const auto& row : Derived::cases) {
      if (row.value == caseValue()) return row;
    }
    return Derived::cases[0];  // not reached: every case has a row
  }

 private:
  template <typename Entry>
  static constexpr auto caseOf(const Entry& entry) noexcept {
    if constexpr (std::is_enum_v<Entry>) {
      return entry;
    } else {
      return entry.value;
    }
  }

  std::uint8_t value_;
};

}  // namespace sonveil
