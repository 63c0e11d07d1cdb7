#include "meet/speech_model.h"

namespace orvik::meet {

SpeechModelLoad readySpeechModel(std::shared_ptr<sonveil::VoiceActivityDetector> model) {
  std::promise<std::shared_ptr<sonveil::VoiceActivityDetector>> promise;
  promise.set_value(std::move(model));
  return promise.get_future().share();
}

SpeechModelLoad failedSpeechModel(std::exception_ptr error) {
  std::promise<std::shared_ptr<sonveil::VoiceActivityDetector>> promise;
  promise.set_exception(std::move(error));
  return promise.get_future().share();
}

}  // namespace orvik::meet
