#include "sonveil/tts/varnel/varnel_error.h"

namespace sonveil {

VarnelError VarnelError::downloadFailed(const std::string& message) {
  return {Case::downloadFailed, "Varnel model download failed: " + message,
          platform::caseForm("downloadFailed", message), message};
}
VarnelError VarnelError::modelFileNotFound(const std::string& name) {
  return {Case::modelFileNotFound, "Varnel model file not found: " + name,
          platform::caseForm("modelFileNotFound", name), name};
}
VarnelError VarnelError::corruptedModel(const std::string& name, const std::string& underlying) {
  return {Case::corruptedModel, "Varnel model " + name + " failed to load: " + underlying,
          platform::caseForm("corruptedModel", name, underlying), name};
}
VarnelError VarnelError::unsupportedComputeUnits(const std::string& name) {
  return {Case::unsupportedComputeUnits,
          "Varnel does not support compute units " + name +
              ": the LSTMs abort on the GPU. Use .cpuOnly or .cpuAndNeuralEngine.",
          platform::caseForm("unsupportedComputeUnits", name), name};
}
VarnelError VarnelError::inputProcessingFailed(const std::string& message) {
  return {Case::inputProcessingFailed, "Varnel input processing failed: " + message,
          platform::caseForm("inputProcessingFailed", message), message};
}
VarnelError VarnelError::durationOverflow(std::int64_t frames, std::int64_t maxFrames) {
  return {Case::durationOverflow,
          "Predicted duration " + std::to_string(frames) + " frames exceeds the model limit (" +
              std::to_string(maxFrames) + "); shorten the input.",
          "durationOverflow(frames: " + std::to_string(frames) + ", maxFrames: " + std::to_string(maxFrames) + ")",
          std::to_string(frames)};
}
VarnelError VarnelError::predictionFailed(const std::string& message) {
  return {Case::predictionFailed, "Varnel CoreML prediction failed: " + message,
          platform::caseForm("predictionFailed", message), message};
}
VarnelError VarnelError::notInitialized() {
  return {Case::notInitialized, "Varnel backend is not initialized; call initialize() first.",
          platform::caseForm("notInitialized"), ""};
}

}  // namespace sonveil
