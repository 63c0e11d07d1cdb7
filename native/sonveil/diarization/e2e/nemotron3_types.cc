#include "sonveil/diarization/e2e/nemotron3_types.h"

namespace sonveil {

Nemotron3StreamingState::Nemotron3StreamingState(const Nemotron3Config& config)
    : spkcache(static_cast<std::size_t>(config.spkcacheLen * config.preEncoderDims), 0.0f),
      spkcachePreds(static_cast<std::size_t>(config.spkcacheLen * config.numSpeakers), 0.0f),
      fifo(static_cast<std::size_t>(config.fifoLen * config.preEncoderDims), 0.0f),
      fifoPreds(static_cast<std::size_t>(config.fifoLen * config.numSpeakers), 0.0f) {}

Nemotron3Error Nemotron3Error::modelLoadFailed(const std::string& m) {
  return withText(Case::modelLoadFailed, Kind::modelLoadFailed, "modelLoadFailed",
                  "Failed to load Nemotron 3 diarization model: ", m);
}
Nemotron3Error Nemotron3Error::inferenceFailed(const std::string& m) {
  return withText(Case::inferenceFailed, Kind::inferenceFailed, "inferenceFailed",
                  "Nemotron 3 diarization inference failed: ", m);
}
Nemotron3Error Nemotron3Error::invalidState(const std::string& m) {
  return withText(Case::invalidState, Kind::invalidInput, "invalidState", "Invalid Nemotron 3 diarization state: ", m);
}

}  // namespace sonveil
