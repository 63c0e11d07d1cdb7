#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

enum class Script { latin, cyrillic, greek };

// A language hint for the multilingual recognizers, by ISO code.
class Language : public CaseEnum<Language> {
 public:
  enum class Case : std::uint8_t {
    english, spanish, french, german, italian, portuguese, romanian, dutch, danish, swedish,
    finnish, hungarian, estonian, latvian, lithuanian, maltese, polish, czech, slovak, slovenian,
    croatian, bosnian, russian, ukrainian, belarusian, bulgarian, serbian, greek,
  };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  struct Row {
    Case value;
    std::string_view raw;  // the ISO code
    Script script;
  };
  static constexpr Row cases[] = {
      {english, "en", Script::latin},       {spanish, "es", Script::latin},     {french, "fr", Script::latin},
      {german, "de", Script::latin},        {italian, "it", Script::latin},     {portuguese, "pt", Script::latin},
      {romanian, "ro", Script::latin},      {dutch, "nl", Script::latin},       {danish, "da", Script::latin},
      {swedish, "sv", Script::latin},       {finnish, "fi", Script::latin},     {hungarian, "hu", Script::latin},
      {estonian, "et", Script::latin},      {latvian, "lv", Script::latin},     {lithuanian, "lt", Script::latin},
      {maltese, "mt", Script::latin},       {polish, "pl", Script::latin},      {czech, "cs", Script::latin},
      {slovak, "sk", Script::latin},        {slovenian, "sl", Script::latin},   {croatian, "hr", Script::latin},
      {bosnian, "bs", Script::latin},       {russian, "ru", Script::cyrillic},  {ukrainian, "uk", Script::cyrillic},
      {belarusian, "be", Script::cyrillic}, {bulgarian, "bg", Script::cyrillic}, {serbian, "sr", Script::cyrillic},
      {greek, "el", Script::greek},
  };

  constexpr Script script() const noexcept { return row().script; }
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
