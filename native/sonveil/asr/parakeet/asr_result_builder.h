#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/parakeet/asr_result.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// A decoded token sequence made into an ASRResult: the text from the vocabulary, one timing per
// token (TDT_EMISSION_DELAY_FRAMES earlier, read at every call) and the mean confidence. It
// reads only the vocabulary and settings it borrows.
class AsrResultBuilder {
 public:
  // Everything is borrowed for the life of the object.
  AsrResultBuilder(const ParakeetVocabulary& vocabulary, int64_t sampleRate, const AppLogger& logger);
  AsrResultBuilder(ParakeetVocabulary&&, int64_t, const AppLogger&) = delete;

  ASRResult processTranscriptionResult(const std::vector<int64_t>& tokenIds, const std::vector<int64_t>& timestamps,
                                       const std::vector<float>& confidences,
                                       const std::vector<int64_t>& tokenDurations, int64_t audioSampleCount,
                                       double processingTime) const;
  // Known pieces joined, "▁" read as a space, trimmed; unknown ids skipped.
  std::string convertTokensToText(const std::vector<int64_t>& tokenIds) const;
  // Sorted by frame; none when the lists differ in length.
  std::vector<TokenTiming> createTokenTimings(const std::vector<int64_t>& tokenIds,
                                              const std::vector<int64_t>& timestamps,
                                              const std::vector<float>& confidences,
                                              const std::vector<int64_t>& tokenDurations) const;
  float calculateConfidence(int64_t tokenCount, bool isEmpty, const std::vector<float>& tokenConfidences) const;
  // Every "▁" replaced by a space.
  static std::string normalizedTimingToken(const std::string& token);

 private:
  const ParakeetVocabulary& vocabulary_;
  int64_t sampleRate_;
  const AppLogger& logger_;
};

}  // namespace sonveil
