#include "sonveil/asr/recognition/speech_recognizer.h"

#include <algorithm>

namespace sonveil {

void SpeechRecognizerConfig::validate() const {
  if (modelDirectory && modelDirectory->empty()) throw std::invalid_argument("modelDirectory must not be empty");
  if (variant && variant->empty()) throw std::invalid_argument("variant must not be empty");
  if (language) {
    const bool code = (language->size() == 2 || language->size() == 3) &&
                      std::all_of(language->begin(), language->end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!code) throw std::invalid_argument("language must be a lower-case ISO code such as \"en\", not \"" + *language + "\"");
  }
}

}  // namespace sonveil
