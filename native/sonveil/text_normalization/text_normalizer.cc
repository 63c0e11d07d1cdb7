#include "sonveil/text_normalization/text_normalizer.h"

#include <array>
#include <set>
#include <vector>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "normwright/normwright.h"
#include "sonveil/text_normalization/engine_call.h"

namespace sonveil {
namespace {

constexpr std::array<std::string_view, 9> kAmbiguousWords = {"period", "dash", "colon", "pipe",   "slash",
                                                             "dot",    "plus", "hash",  "percent"};

constexpr char32_t kFirstPlaceholder = 0xE000;
constexpr char32_t kLastPlaceholder = 0xF8FF;

std::string lowercased(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool isAmbiguous(std::string_view word) {
  const std::string lower = lowercased(word);
  for (std::string_view w : kAmbiguousWords) {
    if (w == lower) return true;
  }
  return false;
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  const icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString composed = normalizer->normalize(source, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  composed.toUTF8String(out);
  return out;
}

std::string utf8(char32_t scalar) {
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(scalar));  // placeholders are valid scalars
  return std::string(bytes, static_cast<std::size_t>(length));
}

// The private-use scalars of the text: a placeholder must not stand for one of them.
std::set<char32_t> privateUseScalars(std::string_view text) {
  std::set<char32_t> found;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c >= static_cast<UChar32>(kFirstPlaceholder) && c <= static_cast<UChar32>(kLastPlaceholder)) {
      found.insert(static_cast<char32_t>(c));
    }
  }
  return found;
}

struct Word {
  std::string_view text;
  std::size_t start;
};

std::vector<Word> spaceSeparatedWords(std::string_view text) {
  std::vector<Word> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos) words.push_back({text.substr(pos, end - pos), pos});
    pos = end + 1;
  }
  return words;
}

}  // namespace

TextNormalizer& TextNormalizer::shared() {
  static TextNormalizer instance;
  return instance;
}

TextNormalizer::TextNormalizer(std::shared_ptr<const LexicalClassTagger> tagger)
    : tagger_(tagger ? std::move(tagger) : std::make_shared<RuleBasedLexicalClassTagger>()) {}

TextNormalizer::MaskedText TextNormalizer::maskAmbiguousWords(std::string_view text) const {
  const std::vector<Word> words = spaceSeparatedWords(text);
  bool any = false;
  for (const Word& word : words) any = any || isAmbiguous(word.text);
  if (!any) return {std::string(text), {}};

  const std::set<char32_t> taken = privateUseScalars(text);
  char32_t next = kFirstPlaceholder;
  const auto skipTaken = [&] {
    while (next <= kLastPlaceholder && taken.contains(next)) ++next;
  };
  skipTaken();

  MaskedText out;
  for (const Word& word : words) {
    if (!out.masked.empty()) out.masked.push_back(' ');
    bool mask = false;
    if (isAmbiguous(word.text) && words.size() > 1 && next <= kLastPlaceholder) {
      // Tagged where this word stands, not where its letters first occur.
      const auto kind = tagger_->lexicalClass(text, word.start);
      mask = kind.has_value();  // noun, verb, adjective or adverb: an ordinary word
    }
    if (!mask) {
      out.masked.append(word.text);
      continue;
    }
    out.masked += utf8(next);
    out.restore.emplace(next, std::string(word.text));
    ++next;
    skipTaken();
  }
  return out;
}

std::string TextNormalizer::restoreMaskedWords(std::string_view normalized,
                                               const std::map<char32_t, std::string>& restore) {
  std::string out(normalized);
  for (const auto& [placeholder, word] : restore) {
    const std::string mark = utf8(placeholder);
    std::string replaced;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = out.find(mark, pos)) != std::string::npos; pos = hit + mark.size()) {
      replaced.append(out, pos, hit - pos).append(word);
    }
    replaced.append(out, pos, std::string::npos);
    out = std::move(replaced);
  }
  return out;
}

std::string TextNormalizer::normalize(std::string_view text) const {
  return engine_call::resultOr(text, nemo_normalize);
}

std::optional<std::string> TextNormalizer::changedSentence(std::string_view text) const {
  std::string normalized = normalizeSentence(text);
  if (nfc(normalized) == nfc(text)) return std::nullopt;
  return normalized;
}

std::string TextNormalizer::normalizeMasked(std::string_view text, std::optional<std::uint32_t> maxSpanTokens) const {
  if (!engine_call::passable(text)) return std::string(text);
  const MaskedText masked = maskAmbiguousWords(text);
  char* result = maxSpanTokens
                     ? nemo_normalize_sentence_with_options(masked.masked.c_str(), false, *maxSpanTokens, false)
                     : nemo_normalize_sentence(masked.masked.c_str());
  const auto normalized = engine_call::take(result);
  if (!normalized) return std::string(text);
  return restoreMaskedWords(*normalized, masked.restore);
}

std::string TextNormalizer::normalizeSentence(std::string_view text) const {
  return normalizeMasked(text, std::nullopt);
}

std::string TextNormalizer::normalizeSentence(std::string_view text, std::uint32_t maxSpanTokens) const {
  return normalizeMasked(text, maxSpanTokens);
}

std::string TextNormalizer::tnNormalize(std::string_view text) const {
  return engine_call::resultOr(text, nemo_tn_normalize);
}

std::string TextNormalizer::tnNormalizeSentence(std::string_view text) const {
  return engine_call::resultOr(text, nemo_tn_normalize_sentence);
}

void TextNormalizer::addRule(std::string_view spoken, std::string_view written) const {
  if (!engine_call::passable(spoken) || !engine_call::passable(written)) return;
  nemo_add_rule(std::string(spoken).c_str(), std::string(written).c_str());
}

bool TextNormalizer::removeRule(std::string_view spoken) const {
  if (!engine_call::passable(spoken)) return false;
  return nemo_remove_rule(std::string(spoken).c_str());
}

void TextNormalizer::clearRules() const { nemo_clear_rules(); }

std::int64_t TextNormalizer::ruleCount() const { return static_cast<std::int64_t>(nemo_rule_count()); }

std::optional<std::string> TextNormalizer::version() const {
  const char* version = nemo_version();
  if (version == nullptr) return std::nullopt;
  return std::string(version);
}

}  // namespace sonveil
