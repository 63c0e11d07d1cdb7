#include "sonveil/tts/frontend/ssml/ssml_processor.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "sonveil/tts/frontend/ssml/icu_regex.h"
#include "sonveil/tts/frontend/ssml/say_as_interpreter.h"
#include "sonveil/tts/frontend/unicode_text.h"

namespace sonveil {
namespace {

using regex::Regex;

// Characters that belong to a word when words are counted.
constexpr std::array<char32_t, 5> kPhoneticApostrophes = {U'\'', U'\u02BC', U'\u201B', U'\u2035', U'\u2032'};

const Regex& phonemePattern() {
  static const Regex pattern("<phoneme\\s+([^>]+)>([^<]*)</phoneme>", Regex::caseInsensitive);
  return pattern;
}
const Regex& subPattern() {
  static const Regex pattern("<sub\\s+([^>]+)>([^<]*)</sub>", Regex::caseInsensitive);
  return pattern;
}
const Regex& sayAsPattern() {
  static const Regex pattern("<say-as\\s+([^>]+)>([^<]*)</say-as>", Regex::caseInsensitive);
  return pattern;
}

// A quoted attribute value; either quote character may open or close it.
const Regex& attributePattern(std::string_view name) {
  static const Regex ph("\\bph\\s*=\\s*[\"']([^\"']*)[\"']", Regex::caseInsensitive);
  static const Regex alphabet("\\balphabet\\s*=\\s*[\"']([^\"']*)[\"']", Regex::caseInsensitive);
  static const Regex alias("\\balias\\s*=\\s*[\"']([^\"']*)[\"']", Regex::caseInsensitive);
  static const Regex interpretAs("\\binterpret-as\\s*=\\s*[\"']([^\"']*)[\"']", Regex::caseInsensitive);
  static const Regex format("\\bformat\\s*=\\s*[\"']([^\"']*)[\"']", Regex::caseInsensitive);
  if (name == "ph") return ph;
  if (name == "alphabet") return alphabet;
  if (name == "alias") return alias;
  if (name == "interpret-as") return interpretAs;
  return format;
}

std::optional<std::string> attribute(std::string_view attributes, std::string_view name) {
  const auto match = attributePattern(name).firstMatch(attributes);
  if (!match) return std::nullopt;
  return std::string((*match)[1].in(attributes));
}

template <typename MakeType>
void enumerateMatches(const Regex& pattern, std::string_view text, std::vector<SSMLParsedTag>& tags,
                      MakeType createTagType) {
  for (const regex::Match& match : pattern.matches(text)) {
    if (!match[1].matched || !match[2].matched) continue;
    std::optional<SSMLParsedTag::TagType> type = createTagType(match[1].in(text), std::string(match[2].in(text)));
    if (!type) continue;
    tags.push_back({std::move(*type), match[0].begin, match[0].end});
  }
}

std::vector<std::string> tokenizePhonemes(std::string_view ph) {
  const std::string trimmed = unicode::trimmingBlanks(ph);
  if (trimmed.find(' ') == std::string::npos) return {trimmed};
  return unicode::splitDroppingEmpty(trimmed, ' ');
}

bool isWordCharacter(std::string_view character) {
  const std::u32string scalars = unicode::scalars(character);
  if (scalars.empty()) return false;
  const char32_t first = scalars[0];
  if (unicode::isLetter(first) || unicode::isNumber(first)) return true;
  return scalars.size() == 1 &&
         std::find(kPhoneticApostrophes.begin(), kPhoneticApostrophes.end(), first) != kPhoneticApostrophes.end();
}

// Words that a separator ended before `index`; an emoji counts as a word character.
std::int64_t countWordsBeforeIndex(std::string_view text, std::size_t index) {
  std::int64_t count = 0;
  bool inWord = false;
  for (const std::string& character : unicode::characters(text.substr(0, index))) {
    if (isWordCharacter(character) || isEmoji(character)) {
      inWord = true;
    } else if (inWord) {
      ++count;
      inWord = false;
    }
  }
  return count;
}

}  // namespace

bool isEmoji(std::string_view character) {
  for (char32_t c : unicode::scalars(character)) {
    const auto scalar = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(scalar, UCHAR_EMOJI) || u_hasBinaryProperty(scalar, UCHAR_EMOJI_PRESENTATION)) {
      return true;
    }
  }
  return false;
}

std::vector<SSMLParsedTag> SSMLTagParser::parse(std::string_view text) {
  std::vector<SSMLParsedTag> tags;
  enumerateMatches(phonemePattern(), text, tags,
                   [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                     auto ph = attribute(attributes, "ph");
                     if (!ph) return std::nullopt;
                     return SSMLParsedTag::Phoneme{attribute(attributes, "alphabet").value_or("ipa"), std::move(*ph),
                                                   std::move(content)};
                   });
  enumerateMatches(subPattern(), text, tags,
                   [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                     auto alias = attribute(attributes, "alias");
                     if (!alias) return std::nullopt;
                     return SSMLParsedTag::Sub{std::move(*alias), std::move(content)};
                   });
  enumerateMatches(sayAsPattern(), text, tags,
                   [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                     auto interpretAs = attribute(attributes, "interpret-as");
                     if (!interpretAs) return std::nullopt;
                     return SSMLParsedTag::SayAs{std::move(*interpretAs), attribute(attributes, "format"),
                                                 std::move(content)};
                   });
  std::stable_sort(tags.begin(), tags.end(),
                   [](const SSMLParsedTag& a, const SSMLParsedTag& b) { return a.begin > b.begin; });
  return tags;
}

SSMLProcessingResult SSMLProcessor::process(std::string_view input) {
  if (input.find('<') == std::string_view::npos) return {std::string(input), {}};

  struct Replaced {
    std::size_t begin;
    std::ptrdiff_t growth;  // replacement length minus element length
  };
  struct Pending {
    std::size_t begin;  // where the element stood in the input
    TtsPhoneticOverride override_;
  };
  std::string text(input);
  std::vector<Replaced> replaced;
  std::vector<Pending> pending;
  // Last element first: the positions of the elements still to come stay valid.
  for (const SSMLParsedTag& tag : SSMLTagParser::parse(input)) {
    std::string replacement;
    if (const auto* sub = std::get_if<SSMLParsedTag::Sub>(&tag.type)) {
      replacement = sub->alias;
    } else if (const auto* sayAs = std::get_if<SSMLParsedTag::SayAs>(&tag.type)) {
      replacement = SayAsInterpreter::interpret(sayAs->content, sayAs->interpretAs, sayAs->format);
    } else {
      const auto& phoneme = std::get<SSMLParsedTag::Phoneme>(tag.type);
      replacement = phoneme.content;
      TtsPhoneticOverride override_;
      override_.tokens = tokenizePhonemes(phoneme.ph);
      for (char32_t c : unicode::scalars(phoneme.ph)) override_.scalarTokens.push_back(unicode::utf8(std::u32string(1, c)));
      override_.raw = phoneme.ph;
      override_.word = unicode::trimmingBlanks(phoneme.content);
      pending.push_back({tag.begin, std::move(override_)});
    }
    const std::size_t length = tag.end - tag.begin;
    text.replace(tag.begin, length, replacement);
    replaced.push_back({tag.begin, static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(length)});
  }

  // Each word index counts the words of the processed text before the element, so elements
  // replaced earlier in the text count as the words they became.
  SSMLProcessingResult result;
  for (Pending& p : pending) {
    std::ptrdiff_t position = static_cast<std::ptrdiff_t>(p.begin);
    for (const Replaced& r : replaced) {
      if (r.begin < p.begin) position += r.growth;
    }
    p.override_.wordIndex = countWordsBeforeIndex(text, static_cast<std::size_t>(position));
    result.phoneticOverrides.push_back(std::move(p.override_));
  }
  std::stable_sort(result.phoneticOverrides.begin(), result.phoneticOverrides.end(),
                   [](const TtsPhoneticOverride& a, const TtsPhoneticOverride& b) { return a.wordIndex < b.wordIndex; });
  result.text = std::move(text);
  return result;
}

}  // namespace sonveil
