#include "sonveil/tts/varnel/varnel_error.h"

namespace sonveil {

VarnelError VarnelError::unsupportedComputeUnits(const std::string& name) {
  return VarnelError(Case::unsupportedComputeUnits, Kind::unsupported,
                     "Varnel does not support compute units " + name +
                         ": the LSTMs abort on the GPU. Use .cpuOnly or .cpuAndNeuralEngine.",
                     platform::caseForm("unsupportedComputeUnits", name), name);
}
VarnelError VarnelError::durationOverflow(std::int64_t frames, std::int64_t maxFrames) {
  return VarnelError(Case::durationOverflow, Kind::invalidInput,
                     "Predicted duration " + std::to_string(frames) + " frames exceeds the model limit (" +
                         std::to_string(maxFrames) + "); shorten the input.",
                     "durationOverflow(frames: " + std::to_string(frames) + ", maxFrames: " +
                         std::to_string(maxFrames) + ")",
                     std::to_string(frames));
}
VarnelError VarnelError::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "Varnel backend is not initialized; call initialize() first.");
}

}  // namespace sonveil
