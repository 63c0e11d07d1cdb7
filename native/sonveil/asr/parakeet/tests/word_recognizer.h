#pragma once

// Recognizers whose synthetic models hear words in the audio itself (tokensFromAudio), so that
// long recordings decode to a known transcript wherever they are cut.

#include <string>
#include <vector>

#include "sonveil/asr/parakeet/tests/recognizer_fixture.h"

namespace sonveil::testing {

// "▁w1" … "▁w40" as ids 1 … 40, then case variants "▁The" (41) and "▁the" (42).
inline ParakeetVocabulary wordVocabulary() {
  ParakeetVocabulary v;
  for (int64_t id = 1; id <= 40; ++id) v[id] = "\u2581w" + std::to_string(id);
  v[41] = "\u2581The";
  v[42] = "\u2581the";
  return v;
}

// A word every `spacing` frames from `firstFrame` up to `lastFrame`, cycling through w1 … w37,
// so that no id repeats within a seam's overlap.
inline std::vector<FrameWord> wordScript(int64_t firstFrame, int64_t lastFrame, int64_t spacing = 7) {
  std::vector<FrameWord> words;
  for (int64_t f = firstFrame, k = 0; f <= lastFrame; f += spacing, ++k) words.push_back({f, 1 + k % 37});
  return words;
}

inline std::string scriptText(const std::vector<FrameWord>& words) {
  std::string text;
  for (const FrameWord& w : words) text += (text.empty() ? "w" : " w") + std::to_string(w.token);
  return text;
}

inline ASRConfig chunkConfig(int64_t concurrency = 4, bool streamingEnabled = true, int64_t threshold = 480000,
                             bool dualDecode = false, bool seamGapRepair = true, double minGapSeconds = 1.5) {
  return ASRConfig(16000, TdtConfig::defaultConfig(), 1024, concurrency, streamingEnabled, threshold, std::nullopt,
                   dualDecode, seamGapRepair, minGapSeconds);
}

inline Recognizer wordRecognizer(AsrModelVersion version, ASRConfig config = chunkConfig()) {
  return Recognizer(version, {.tokensFromAudio = true}, std::move(config), wordVocabulary());
}

}  // namespace sonveil::testing
