#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonveil {

// Grammar normalization (written to spoken) in seven languages.
struct NemoTextNormalizer {
  enum class Language { english, mandarin, japanese, french, spanish, german, hindi };

  static constexpr bool isAvailable = true;

  // "en", "zh", "ja", "fr", "es", "de", "hi".
  static std::string_view rawValue(Language language);
  // Exactly one of the seven codes; "EN" or "en-US" give none.
  static std::optional<Language> languageFromRawValue(std::string_view raw);

  // The normalized text, or the text itself when the engine gives nothing.
  static std::string normalize(std::string_view text, Language language);
};

}  // namespace sonveil
