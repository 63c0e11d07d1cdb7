#include "sonveil/vad/voice_activity/voice_activity_detector.h"

#include <stdexcept>
#include <string>

namespace sonveil {
namespace {

// Written so that NaN fails every check.
void require(bool holds, const char* message) {
  if (!holds) throw std::invalid_argument(message);
}

}  // namespace

void VoiceActivityConfig::validate() const {
  if (modelDirectory) require(!modelDirectory->empty(), "modelDirectory must not be empty");
  if (threshold) require(*threshold > 0 && *threshold < 1, "threshold must be between 0 and 1 (exclusive)");
  if (minSpeechSeconds) require(*minSpeechSeconds >= 0, "minSpeechSeconds must be at least 0");
  if (minSilenceSeconds) require(*minSilenceSeconds >= 0, "minSilenceSeconds must be at least 0");
  if (maxSpeechSeconds) require(*maxSpeechSeconds > 0, "maxSpeechSeconds must be greater than 0");
  if (speechPaddingSeconds) require(*speechPaddingSeconds >= 0, "speechPaddingSeconds must be at least 0");
}

std::unique_ptr<VoiceActivityStream> VoiceActivityDetector::doOpenStream() {
  throw std::logic_error("The " + std::string(engineName()) +
                         " voice activity engine does not stream: it takes whole buffers only");
}

}  // namespace sonveil
