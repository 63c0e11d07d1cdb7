#include "sonveil/text_normalization/nemo_text_normalizer.h"

#include <array>
#include <string>

#include "normwright/normwright.h"
#include "sonveil/text_normalization/engine_call.h"

namespace sonveil {
namespace {

constexpr std::array<std::string_view, 7> kCodes = {"en", "zh", "ja", "fr", "es", "de", "hi"};

}  // namespace

std::string_view NemoTextNormalizer::rawValue(Language language) {
  return kCodes[static_cast<std::size_t>(language)];
}

std::optional<NemoTextNormalizer::Language> NemoTextNormalizer::languageFromRawValue(std::string_view raw) {
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == raw) return static_cast<Language>(i);
  }
  return std::nullopt;
}

std::string NemoTextNormalizer::normalize(std::string_view text, Language language) {
  const std::string code(rawValue(language));
  return engine_call::resultOr(text, [&](const char* input) { return nemo_tn_fst(input, code.c_str()); });
}

}  // namespace sonveil
