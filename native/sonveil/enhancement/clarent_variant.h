#pragma once

#include <cstdint>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Release of the Clarent enhancement model.
class ClarentVariant : public CaseEnum<ClarentVariant> {
 public:
  enum class Case : std::uint8_t { v13, v12 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{v13, "v1.3"}, {v12, "v1.2"}};
};

// Block length the Clarent model processes per prediction: 16 ms for live audio, 256 ms in batch.
class ClarentChunk : public CaseEnum<ClarentChunk> {
 public:
  enum class Case : std::uint8_t { realtime16ms, batch256ms };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{realtime16ms, "16ms"}, {batch256ms, "256ms"}};

  // Microphone (and reference) samples one model call consumes, and enhanced samples it yields.
  constexpr std::int64_t samplesPerCall() const noexcept { return *this == realtime16ms ? 256 : 4096; }
  // The same in 256-sample frames.
  constexpr std::int64_t framesPerCall() const noexcept { return samplesPerCall() / 256; }
};

}  // namespace sonveil
