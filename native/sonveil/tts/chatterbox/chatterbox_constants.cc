#include "sonveil/tts/chatterbox/chatterbox_constants.h"

namespace sonveil {

const std::set<std::string>& ChatterboxConstants::supportedLanguages() {
  static const std::set<std::string> codes{"ar", "da", "de", "el", "en", "es", "fi", "fr", "hi",
                                           "it", "ms", "nl", "no", "pl", "pt", "sv", "sw", "tr"};
  return codes;
}

const std::set<std::string>& ChatterboxConstants::unsupportedLanguages() {
  static const std::set<std::string> codes{"zh", "ja", "he", "ko", "ru"};
  return codes;
}

}  // namespace sonveil
