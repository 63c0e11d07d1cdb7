#include "sonveil/asr/streaming/sliding_window/sliding_window_transcription_update.h"

namespace sonveil {

std::vector<std::string> SlidingWindowTranscriptionUpdate::tokens() const {
  std::vector<std::string> texts;
  texts.reserve(tokenTimings.size());
  for (const TokenTiming& timing : tokenTimings) texts.push_back(timing.token);
  return texts;
}

}  // namespace sonveil
