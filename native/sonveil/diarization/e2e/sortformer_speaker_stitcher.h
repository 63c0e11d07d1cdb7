#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonveil {

// A model numbers its speakers afresh in every window; this finds the renumbering of a new
// window's speakers that best agrees with the probabilities already collected for the frames
// it shares with earlier windows.
struct SortformerSpeakerStitcher {
  // `global` and `window`: frame-major probabilities (frame * numSpeakers + speaker) of the
  // shared frames. Entry w of the result is the global speaker that window speaker w becomes;
  // always a permutation. The identity when frames <= 0 or either list is too short; ties go
  // to the assignment found first, the identity first of all.
  static std::vector<std::int64_t> alignment(std::span<const float> global, std::span<const float> window,
                                             std::int64_t frames, std::int64_t numSpeakers);
};

}  // namespace sonveil
