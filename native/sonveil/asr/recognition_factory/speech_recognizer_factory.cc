#include "sonveil/asr/recognition_factory/speech_recognizer_factory.h"

#include <stdexcept>
#include <string>

#include "sonveil/asr/canary/canary_recognition_adapter.h"
#include "sonveil/asr/cohere/cohere_recognition_adapter.h"
#include "sonveil/asr/paraformer/paraformer_recognition_adapter.h"
#include "sonveil/asr/parakeet/parakeet_recognition_adapter.h"
#include "sonveil/asr/sensevoice/sense_voice_recognition_adapter.h"

namespace sonveil {

const std::array<std::string_view, 5>& SpeechRecognizerFactory::engineNames() {
  static constexpr std::array<std::string_view, 5> names{"parakeet", "paraformer", "canary", "sensevoice", "cohere"};
  return names;
}

std::unique_ptr<SpeechRecognizer> SpeechRecognizerFactory::make(std::string_view engineName,
                                                                const SpeechRecognizerConfig& config) {
  if (engineName == "parakeet") return std::make_unique<ParakeetRecognitionAdapter>(config);
  if (engineName == "paraformer") return std::make_unique<ParaformerRecognitionAdapter>(config);
  if (engineName == "canary") return std::make_unique<CanaryRecognitionAdapter>(config);
  if (engineName == "sensevoice") return std::make_unique<SenseVoiceRecognitionAdapter>(config);
  if (engineName == "cohere") return std::make_unique<CohereRecognitionAdapter>(config);
  std::string known;
  for (const auto name : engineNames()) known += (known.empty() ? "" : ", ") + std::string(name);
  throw std::invalid_argument("Unknown speech recognition engine \"" + std::string(engineName) + "\" (known: " + known +
                              ")");
}

}  // namespace sonveil
