#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/asr/common/token_timing.h"

namespace sonveil {

// What the sliding-window engine publishes for each decoded window.
struct SlidingWindowTranscriptionUpdate {
  std::string text;  // after vocabulary rescoring when the engine has a vocabulary
  bool isConfirmed = false;
  float confidence = 0;
  std::chrono::system_clock::time_point timestamp;
  std::vector<int64_t> tokenIds;          // the tokens this window added
  std::vector<TokenTiming> tokenTimings;  // stream seconds; empty when the recognizer gave none
  std::optional<std::vector<std::string>> ctcDetectedTerms;  // present only with a vocabulary
  std::optional<std::vector<std::string>> ctcAppliedTerms;   // absent when none was applied

  // The text of each token timing, in order.
  std::vector<std::string> tokens() const;
};

}  // namespace sonveil
