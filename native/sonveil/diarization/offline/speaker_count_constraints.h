#pragma once

#include <optional>

namespace sonveil {

// Allowed speaker counts, resolved against the number of training embeddings.
struct SpeakerCountConstraints {
  std::optional<int> numSpeakers;
  int minSpeakers = 1;
  int maxSpeakers = 1;

  // Bounds clamped into [1, numEmbeddings]; numSpeakers wins over min and max.
  static SpeakerCountConstraints resolve(int numEmbeddings, std::optional<int> numSpeakers,
                                         std::optional<int> minSpeakers,
                                         std::optional<int> maxSpeakers);
};

}  // namespace sonveil
