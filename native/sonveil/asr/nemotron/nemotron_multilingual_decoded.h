#pragma once

#include <optional>
#include <string>
#include <utility>

namespace sonveil {

// Decoded text with the language the multilingual tokenizer detected, when it did.
struct NemotronMultilingualDecoded {
  std::string text;
  std::optional<std::string> detectedLanguage;

  NemotronMultilingualDecoded(std::string text, std::optional<std::string> detectedLanguage)
      : text(std::move(text)), detectedLanguage(std::move(detectedLanguage)) {}
  bool operator==(const NemotronMultilingualDecoded&) const = default;
};

}  // namespace sonveil
