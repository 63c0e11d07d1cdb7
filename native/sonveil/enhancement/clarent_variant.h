#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Release of the Clarent enhancement model.
class ClarentVariant {
 public:
  enum class Case : std::uint8_t { v13, v12 };
  using enum Case;

  constexpr ClarentVariant(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<ClarentVariant, 2> allCases() noexcept { return {v13, v12}; }

  constexpr std::string_view rawValue() const noexcept {
    switch (value_) {
      case v13: return "v1.3";
      case v12: return "v1.2";
    }
    return {};
  }

  // Exact, case-sensitive match of the whole text.
  static constexpr std::optional<ClarentVariant> fromRawValue(std::string_view text) noexcept {
    return caseWithRawValue<ClarentVariant>(text);
  }

 private:
  Case value_;
};

// Block length the Clarent model processes per prediction: 16 ms for live audio, 256 ms in batch.
class ClarentChunk {
 public:
  enum class Case : std::uint8_t { realtime16ms, batch256ms };
  using enum Case;

  constexpr ClarentChunk(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static constexpr std::array<ClarentChunk, 2> allCases() noexcept { return {realtime16ms, batch256ms}; }

  constexpr std::string_view rawValue() const noexcept {
    switch (value_) {
      case realtime16ms: return "16ms";
      case batch256ms: return "256ms";
    }
    return {};
  }

  // Microphone (and reference) samples one model call consumes, and enhanced samples it yields.
  constexpr std::int64_t samplesPerCall() const noexcept { return value_ == realtime16ms ? 256 : 4096; }
  // The same in 256-sample frames.
  constexpr std::int64_t framesPerCall() const noexcept { return samplesPerCall() / 256; }

  // Exact, case-sensitive match of the whole text.
  static constexpr std::optional<ClarentChunk> fromRawValue(std::string_view text) noexcept {
    return caseWithRawValue<ClarentChunk>(text);
  }

 private:
  Case value_;
};

}  // namespace sonveil
