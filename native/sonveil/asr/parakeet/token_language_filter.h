#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sonveil/asr/parakeet/parakeet_vocabulary.h"

namespace sonveil {

enum class Script { latin, cyrillic, greek };

// A language hint for the multilingual recognizers, by ISO code.
class Language {
 public:
  enum class Case : std::uint8_t {
    english, spanish, french, german, italian, portuguese, romanian, dutch, danish, swedish,
    finnish, hungarian, estonian, latvian, lithuanian, maltese, polish, czech, slovak, slovenian,
    croatian, bosnian, russian, ukrainian, belarusian, bulgarian, serbian, greek,
  };
  using enum Case;

  constexpr Language(Case value) noexcept : value_(value) {}
  constexpr operator Case() const noexcept { return value_; }

  static const std::array<Language, 28>& allCases();
  // "en", "es", ...
  std::string_view rawValue() const noexcept;
  // Exact, case-sensitive.
  static std::optional<Language> fromRawValue(std::string_view text) noexcept;
  Script script() const noexcept;

 private:
  Case value_;
};

// Keeps decoded tokens in the hinted language's alphabet.
struct TokenLanguageFilter {
  // Every Unicode scalar of the text is in the script's set (an empty text matches).
  static bool matches(std::string_view text, Script script);
  // The best-scoring top-K candidate whose piece (without "▁") is written in the script, with
  // its softmax probability over the top-K logits; none when no candidate qualifies.
  static std::optional<std::pair<int64_t, float>> filterTopK(const std::vector<int64_t>& topKIds,
                                                             const std::vector<float>& topKLogits,
                                                             const ParakeetVocabulary& vocabulary,
                                                             Script preferredScript);
};

}  // namespace sonveil
