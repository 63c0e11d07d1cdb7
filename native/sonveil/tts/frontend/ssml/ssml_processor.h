#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sonveil {

// A pronunciation given in the markup for one word of the processed text.
struct TtsPhoneticOverride {
  std::int64_t wordIndex = 0;             // words of the processed text before the element
  std::vector<std::string> tokens;        // the pronunciation split at spaces
  std::vector<std::string> scalarTokens;  // every Unicode scalar of the pronunciation, spaces too
  std::string raw;                        // the pronunciation attribute as written
  std::string word;                       // the element's text, trimmed

  bool operator==(const TtsPhoneticOverride&) const = default;
};

struct SSMLProcessingResult {
  std::string text;
  std::vector<TtsPhoneticOverride> phoneticOverrides;  // by word index

  bool operator==(const SSMLProcessingResult&) const = default;
};

struct SSMLParsedTag {
  struct Phoneme {
    std::string alphabet;
    std::string ph;
    std::string content;
  };
  struct Sub {
    std::string alias;
    std::string content;
  };
  struct SayAs {
    std::string interpretAs;
    std::optional<std::string> format;
    std::string content;
  };
  using TagType = std::variant<Phoneme, Sub, SayAs>;

  TagType type;
  std::size_t begin = 0;  // byte range of the whole element in the input
  std::size_t end = 0;
};

struct SSMLTagParser {
  // The phoneme, sub and say-as elements with their required attributes and no markup
  // inside, last in the text first.
  static std::vector<SSMLParsedTag> parse(std::string_view text);
};

// Plain text and pronunciation overrides from text with a small SSML subset: phoneme, sub and
// say-as. Everything else (other elements, nesting, malformed markup, character entities)
// stays in the text as written. Never fails.
struct SSMLProcessor {
  static SSMLProcessingResult process(std::string_view text);
};

// Whether any scalar of the character (grapheme cluster) has the Emoji or Emoji_Presentation
// property; "#" and "*" included.
bool isEmoji(std::string_view character);

}  // namespace sonveil
