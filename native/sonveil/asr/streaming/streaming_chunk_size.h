#pragma once

#include <cstdint>
#include <string_view>

#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Window geometry of the end-of-utterance engine, one per compiled model variant.
//
// | case   | chunkSamples | melFrames | durationMs | validOutputLen | shiftSamples | preCacheSize |
// | ms160  | 2560         | 17        | 160        | 2              | 1280         | 16           |
// | ms320  | 10080        | 64        | 630        | 4              | 5120         | 9            |
// | ms1280 | 20480        | 129       | 1280       | 16             | 20480        | 16           |
//
// ms160 windows overlap by half, ms320 windows by 4960 samples, ms1280 windows are adjacent.
// durationMs is chunkSamples / 16: 630 for ms320, the number the engine shows in its name.
class StreamingChunkSize : public CaseEnum<StreamingChunkSize> {
 public:
  enum class Case : std::uint8_t { ms160, ms320, ms1280 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr Case cases[] = {ms160, ms320, ms1280};

  // Samples in one encoder window (16 kHz).
  constexpr int chunkSamples() const noexcept { return pick(2560, 10080, 20480); }
  // Mel frames of one window: 1 + chunkSamples / 160.
  constexpr int melFrames() const noexcept { return pick(17, 64, 129); }
  constexpr int durationMs() const noexcept { return pick(160, 630, 1280); }
  // Encoder output frames of each window that are decoded.
  constexpr int validOutputLen() const noexcept { return pick(2, 4, 16); }
  // How far the window start moves after each window.
  constexpr int shiftSamples() const noexcept { return pick(1280, 5120, 20480); }
  // Frames of the mel pre-encode cache.
  constexpr int preCacheSize() const noexcept { return pick(16, 9, 16); }
  // Folder of the chunk size inside the hub repository.
  constexpr std::string_view modelSubdirectory() const noexcept {
    switch (*this) {
      case ms160: return "160ms";
      case ms320: return "320ms";
      case ms1280: return "1280ms";
    }
    return {};
  }

  Repo repo() const noexcept;
  // Milliseconds per decoded encoder frame: shiftSamples × 1000 / (validOutputLen × 16000) in
  // single precision, rounded half away from zero (40, 80, 80).
  int frameDurationMs() const noexcept;

 private:
  constexpr int pick(int a, int b, int c) const noexcept {
    switch (*this) {
      case ms160: return a;
      case ms320: return b;
      case ms1280: return c;
    }
    return a;
  }
};

}  // namespace sonveil
