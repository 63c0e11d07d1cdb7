#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"

#include <stdexcept>
#include <string>

namespace sonveil {
namespace {

void atLeastOne(const std::optional<int64_t>& count, const char* name) {
  if (count && *count < 1) throw std::invalid_argument(std::string(name) + " must be at least 1");
}

}  // namespace

void SpeakerDiarizerConfig::validate() const {
  if (modelDirectory && modelDirectory->empty()) throw std::invalid_argument("modelDirectory must not be empty");
  atLeastOne(numSpeakers, "numSpeakers");
  atLeastOne(minSpeakers, "minSpeakers");
  atLeastOne(maxSpeakers, "maxSpeakers");
  if (minSpeakers && maxSpeakers && *minSpeakers > *maxSpeakers) {
    throw std::invalid_argument("minSpeakers must not exceed maxSpeakers");
  }
  if (numSpeakers && ((minSpeakers && *numSpeakers < *minSpeakers) || (maxSpeakers && *numSpeakers > *maxSpeakers))) {
    throw std::invalid_argument("numSpeakers must lie between minSpeakers and maxSpeakers");
  }
}

std::unique_ptr<SpeakerDiarizationStream> SpeakerDiarizer::doOpenStream() {
  throw std::logic_error("The " + std::string(engineName()) +
                         " diarization engine does not stream: it takes whole recordings only");
}

}  // namespace sonveil
