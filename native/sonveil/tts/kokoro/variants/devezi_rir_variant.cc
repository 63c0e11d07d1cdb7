#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"

namespace sonveil {

Repo DeveziRirVariant::repo() const {
  switch (*this) {
    case mandarin: return Repo::deveziRirZh;
    case japanese: return Repo::deveziRirJa;
    case english:
    case spanish:
    case french: break;
  }
  return Repo::deveziRir;
}

bool DeveziRirVariant::useVoicesSubdir() const { return *this == mandarin || *this == japanese; }

std::string_view DeveziRirVariant::defaultVoice() const {
  switch (*this) {
    case english: return DeveziRirConstants::defaultVoice;
    case mandarin: return DeveziRirConstants::defaultVoiceMandarin;
    case japanese: return DeveziRirConstants::defaultVoiceJapanese;
    case spanish: return DeveziRirConstants::defaultVoiceSpanish();
    case french: return DeveziRirConstants::defaultVoiceFrench;
  }
  return DeveziRirConstants::defaultVoice;
}

const std::vector<std::string>& DeveziRirVariant::knownVoices() const {
  switch (*this) {
    case english: return DeveziRirConstants::englishVoices();
    case mandarin: return DeveziRirConstants::mandarinVoices();
    case japanese: return DeveziRirConstants::japaneseVoices();
    case spanish: return DeveziRirConstants::spanishVoices();
    case french: return DeveziRirConstants::frenchVoices();
  }
  return DeveziRirConstants::englishVoices();
}

}  // namespace sonveil
