#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// How long an utterance the Chatterbox Nano flow and vocoder models can produce in one pass;
// it selects the flow and vocoder model files and the size of their inputs.
class ChatterboxNanoOutputCapacity : public CaseEnum<ChatterboxNanoOutputCapacity> {
 public:
  enum class Case : std::uint8_t { standard, extended };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{standard, "standard"}, {extended, "extended"}};

  // Token length of the flow model input: the voice's prompt tokens, the generated tokens and
  // the silence tokens must fit in it.
  constexpr int64_t flowTokenBucket() const noexcept { return *this == extended ? 1000 : 500; }
  // Mel frames of the flow output and the vocoder input: two per token.
  constexpr int64_t melFrameBucket() const noexcept { return 2 * flowTokenBucket(); }

  // Most generated speech tokens (silence not counted) one synthesis may keep with a voice of
  // `promptTokens` prompt tokens: the flow bucket minus the prompt and the 3 silence tokens.
  constexpr int64_t generationBudget(int64_t promptTokens) const noexcept {
    const int64_t budget = flowTokenBucket() - promptTokens - 3;
    return budget > 0 ? budget : 0;
  }
};

}  // namespace sonveil

template <>
struct std::hash<sonveil::ChatterboxNanoOutputCapacity> {
  std::size_t operator()(sonveil::ChatterboxNanoOutputCapacity c) const noexcept {
    return std::hash<std::string_view>()(c.rawValue());
  }
};
