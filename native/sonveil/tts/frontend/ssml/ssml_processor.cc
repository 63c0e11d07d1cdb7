#include "sonveil/tts/frontend/ssml/ssml_processor.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <memory>

#include "sonveil/tts/frontend/ssml/icu_regex.h"
#include "sonveil/tts/frontend/ssml/say_as_interpreter.h"
#include "sonveil/tts/frontend/ssml/ssml_element_scanner.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using regex::Regex;

// Characters that belong to a word when words are counted.
constexpr std::array<char32_t, 5> kPhoneticApostrophes = {U'\'', U'\u02BC', U'\u201B', U'\u2035', U'\u2032'};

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
void enumerateMatches(std::string_view name, std::string_view text, std::vector<SSMLParsedTag>& tags,
                      MakeType createTagType) {
  for (const ssml::ElementMatch& match : ssml::findElements(text, name)) {
    const std::string_view attributes = text.substr(match.attributesBegin, match.attributesEnd - match.attributesBegin);
    std::string content(text.substr(match.contentBegin, match.contentEnd - match.contentBegin));
    std::optional<SSMLParsedTag::TagType> type = createTagType(attributes, std::move(content));
    if (!type) continue;
    tags.push_back({std::move(*type), match.begin, match.end});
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

// Words that a separator ended before an index of the text; an emoji counts as a word
// character. The indexes come in ascending order and the text is split into characters once:
// a character break depends only on the text before it and the scalar after it, so the
// characters of a prefix are those of the whole text up to the last break, then the rest of the
// prefix as one character.
class WordCounter {
 public:
  explicit WordCounter(std::string_view text) : text_(text) {
    UErrorCode status = U_ZERO_ERROR;
    utext_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && iterator_) iterator_->setText(utext_, status);
    if (U_FAILURE(status) || !iterator_) {
      iterator_.reset();
      return;
    }
    characterBegin_ = 0;
    characterEnd_ = iterator_->next();
  }
  ~WordCounter() {
    iterator_.reset();
    if (utext_) utext_close(utext_);
  }
  WordCounter(const WordCounter&) = delete;
  WordCounter& operator=(const WordCounter&) = delete;

  std::int64_t countWordsBeforeIndex(std::size_t index) {
    // ICU could not take the text (longer than its indexes reach): count the prefix afresh.
    if (!iterator_) {
      State state;
      for (const std::string& character : unicode::characters(text_.substr(0, index))) state.add(character);
      return state.count;
    }
    while (characterEnd_ != icu::BreakIterator::DONE && static_cast<std::size_t>(characterEnd_) <= index) {
      done_.add(text_.substr(static_cast<std::size_t>(characterBegin_),
                             static_cast<std::size_t>(characterEnd_ - characterBegin_)));
      characterBegin_ = characterEnd_;
      characterEnd_ = iterator_->next();
    }
    const auto begin = static_cast<std::size_t>(characterBegin_);
    if (begin >= index) return done_.count;
    State withRest = done_;
    withRest.add(text_.substr(begin, index - begin));
    return withRest.count;
  }

 private:
  struct State {
    std::int64_t count = 0;
    bool inWord = false;

    void add(std::string_view character) {
      if (isWordCharacter(character) || isEmoji(character)) {
        inWord = true;
      } else if (inWord) {
        ++count;
        inWord = false;
      }
    }
  };

  std::string_view text_;
  UText* utext_ = nullptr;
  std::unique_ptr<icu::BreakIterator> iterator_;
  std::int32_t characterBegin_ = 0;
  std::int32_t characterEnd_ = icu::BreakIterator::DONE;
  State done_;  // the characters before characterBegin_
};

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
  enumerateMatches("phoneme", text, tags,
                   [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                     auto ph = attribute(attributes, "ph");
                     if (!ph) return std::nullopt;
                     return SSMLParsedTag::Phoneme{attribute(attributes, "alphabet").value_or("ipa"), std::move(*ph),
                                                   std::move(content)};
                   });
  enumerateMatches("sub", text, tags,
                   [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                     auto alias = attribute(attributes, "alias");
                     if (!alias) return std::nullopt;
                     return SSMLParsedTag::Sub{std::move(*alias), std::move(content)};
                   });
  enumerateMatches("say-as", text, tags,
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

  struct Pending {
    std::size_t position;  // where the element's text starts in the processed text
    TtsPhoneticOverride override_;
  };
  // The parser gives the elements last first and they never overlap: the text is built from
  // the first onward in one pass.
  const std::vector<SSMLParsedTag> tags = SSMLTagParser::parse(input);
  std::string text;
  text.reserve(input.size());
  std::vector<Pending> pending;
  std::size_t copied = 0;
  for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
    const SSMLParsedTag& tag = *it;
    if (tag.begin < copied) continue;
    text.append(input.substr(copied, tag.begin - copied));
    copied = tag.end;
    if (const auto* sub = std::get_if<SSMLParsedTag::Sub>(&tag.type)) {
      text += sub->alias;
    } else if (const auto* sayAs = std::get_if<SSMLParsedTag::SayAs>(&tag.type)) {
      text += SayAsInterpreter::interpret(sayAs->content, sayAs->interpretAs, sayAs->format);
    } else {
      const auto& phoneme = std::get<SSMLParsedTag::Phoneme>(tag.type);
      TtsPhoneticOverride override_;
      override_.tokens = tokenizePhonemes(phoneme.ph);
      for (char32_t c : unicode::scalars(phoneme.ph)) override_.scalarTokens.push_back(unicode::utf8(std::u32string(1, c)));
      override_.raw = phoneme.ph;
      override_.word = unicode::trimmingBlanks(phoneme.content);
      pending.push_back({text.size(), std::move(override_)});
      text += phoneme.content;
    }
  }
  text.append(input.substr(copied));

  // Each word index counts the words of the processed text before the element, so elements
  // replaced earlier in the text count as the words they became.
  WordCounter words(text);
  for (Pending& p : pending) p.override_.wordIndex = words.countWordsBeforeIndex(p.position);
  // Overrides are made from the last element to the first; equal indexes keep that order.
  SSMLProcessingResult result;
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) result.phoneticOverrides.push_back(std::move(it->override_));
  std::stable_sort(result.phoneticOverrides.begin(), result.phoneticOverrides.end(),
                   [](const TtsPhoneticOverride& a, const TtsPhoneticOverride& b) { return a.wordIndex < b.wordIndex; });
  result.text = std::move(text);
  return result;
}

}  // namespace sonveil
