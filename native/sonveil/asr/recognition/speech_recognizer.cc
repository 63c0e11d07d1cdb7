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

std::invalid_argument unknownSetting(std::string_view engine, std::string_view setting, std::string_view value,
                                     const std::vector<std::string>& known) {
  std::string list;
  for (const auto& name : known) list += (list.empty() ? "" : ", ") + name;
  return std::invalid_argument(std::string(engine) + " has no " + std::string(setting) + " \"" + std::string(value) +
                               "\" (known: " + list + ")");
}

}  // namespace sonveil
