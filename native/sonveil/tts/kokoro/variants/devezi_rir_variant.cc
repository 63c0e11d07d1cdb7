#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"

#include "sonveil/runtime/raw_value_case.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"

namespace sonveil {

const std::array<DeveziRirVariant, 5>& DeveziRirVariant::allCases() {
  static const std::array<DeveziRirVariant, 5> cases{english, mandarin, japanese, spanish, french};
  return cases;
}

std::optional<DeveziRirVariant> DeveziRirVariant::fromRawValue(std::string_view text) {
  return caseWithRawValue<DeveziRirVariant>(text);
}

std::string_view DeveziRirVariant::rawValue() const {
  switch (value_) {
    case english: return "english";
    case mandarin: return "mandarin";
    case japanese: return "japanese";
    case spanish: return "spanish";
    case french: return "french";
  }
  return "english";
}

Repo DeveziRirVariant::repo() const {
  switch (value_) {
    case mandarin: return Repo::deveziRirZh;
    case japanese: return Repo::deveziRirJa;
    case english:
    case spanish:
    case french: break;
  }
  return Repo::deveziRir;
}

bool DeveziRirVariant::useVoicesSubdir() const { return value_ == mandarin || value_ == japanese; }

std::string_view DeveziRirVariant::defaultVoice() const {
  switch (value_) {
    case english: return DeveziRirConstants::defaultVoice;
    case mandarin: return DeveziRirConstants::defaultVoiceMandarin;
    case japanese: return DeveziRirConstants::defaultVoiceJapanese;
    case spanish: return DeveziRirConstants::defaultVoiceSpanish();
    case french: return DeveziRirConstants::defaultVoiceFrench;
  }
  return DeveziRirConstants::defaultVoice;
}

const std::vector<std::string>& DeveziRirVariant::knownVoices() const {
  switch (value_) {
    case english: return DeveziRirConstants::englishVoices();
    case mandarin: return DeveziRirConstants::mandarinVoices();
    case japanese: return DeveziRirConstants::japaneseVoices();
    case spanish: return DeveziRirConstants::spanishVoices();
    case french: return DeveziRirConstants::frenchVoices();
  }
  return DeveziRirConstants::englishVoices();
}

const std::array<DeveziRirVersion, 2>& DeveziRirVersion::allCases() {
  static const std::array<DeveziRirVersion, 2> cases{legacy, v3};
  return cases;
}

std::optional<DeveziRirVersion> DeveziRirVersion::fromRawValue(std::string_view text) {
  if (text == "legacy") return DeveziRirVersion(legacy);
  if (text == "v3") return DeveziRirVersion(v3);
  return std::nullopt;
}

std::string_view DeveziRirVersion::rawValue() const { return value_ == v3 ? "v3" : "legacy"; }

}  // namespace sonveil
