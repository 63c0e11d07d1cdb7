#include "sonveil/tts/supertonic3/supertonic3_unicode_processor.h"

#include <algorithm>
#include <array>

#include "sonveil/runtime/app_logger.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/ssml/icu_regex.h"
#include "sonveil/tts/supertonic3/supertonic3_constants.h"
#include "sonveil/tts/supertonic3/supertonic3_error.h"

namespace sonveil {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

const AppLogger& unicodeLogger() {
  static const AppLogger instance("Supertonic3UnicodeProcessor");
  return instance;
}

constexpr std::array<Pair, 17> kSymbolReplacements{{
    {"\u2013", "-"},
    {"\u2011", "-"},
    {"\u2014", "-"},
    {"_", " "},
    {"\u201C", "\""},
    {"\u201D", "\""},
    {"\u2018", "'"},
    {"\u2019", "'"},
    {"\u00B4", "'"},
    {"`", "'"},
    {"[", " "},
    {"]", " "},
    {"|", " "},
    {"/", " "},
    {"#", " "},
    {"\u2192", " "},
    {"\u2190", " "},
}};

constexpr std::array<std::string_view, 5> kDecorativeSymbols{"\u2665", "\u2606", "\u2661", "\u00A9", "\\"};

constexpr std::array<Pair, 3> kExpressionReplacements{{
    {"@", " at "},
    {"e.g.,", "for example, "},
    {"i.e.,", "that is, "},
}};

constexpr std::array<Pair, 7> kSpaceBeforePunctuation{{
    {" ,", ","},
    {" .", "."},
    {" !", "!"},
    {" ?", "?"},
    {" ;", ";"},
    {" :", ":"},
    {" '", "'"},
}};

constexpr std::array<Pair, 3> kDoubledQuotes{{
    {"\"\"", "\""},
    {"''", "'"},
    {"``", "`"},
}};

bool isRemovedScalar(char32_t c) {
  return (c >= 0x1F680 && c <= 0x1FAFF) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x2600 && c <= 0x27BF) ||
         (c >= 0x1F1E6 && c <= 0x1F1FF);
}

const regex::Regex& whitespaceRun() {
  static const regex::Regex instance("\\s+");
  return instance;
}

const regex::Regex& closingCharacterAtEnd() {
  static const regex::Regex instance(
      "[.!?;:,'\"\\u201C\\u201D\\u2018\\u2019)\\]}\u2026\u3002\u300D\u300F\u3011\u3009\u300B\u203A\u00BB]$");
  return instance;
}

}  // namespace

std::string Supertonic3UnicodeProcessor::preprocess(std::string_view text, std::string_view lang) {
  std::u32string kept;
  for (char32_t c : unicode::scalars(unicode::nfkd(text))) {
    if (!isRemovedScalar(c)) kept.push_back(c);
  }
  std::string s = unicode::utf8(kept);
  for (const auto& [find, replace] : kSymbolReplacements) s = unicode::replacingAll(std::move(s), find, replace);
  for (auto symbol : kDecorativeSymbols) s = unicode::replacingAll(std::move(s), symbol, "");
  for (const auto& [find, replace] : kExpressionReplacements) s = unicode::replacingAll(std::move(s), find, replace);
  for (const auto& [find, replace] : kSpaceBeforePunctuation) s = unicode::replacingAll(std::move(s), find, replace);
  for (const auto& [doubled, single] : kDoubledQuotes) {
    while (s.find(doubled) != std::string::npos) s = unicode::replacingAll(std::move(s), doubled, single);
  }
  s = regex::rewriteMatches(whitespaceRun(), s, [](const regex::Match&) { return std::optional<std::string>(" "); });
  s = unicode::trimmingWhiteSpace(s);
  if (!s.empty() && !closingCharacterAtEnd().firstMatch(s)) s += '.';
  std::string out;
  out.reserve(s.size() + 2 * lang.size() + 5);
  out.append("<").append(lang).append(">").append(s).append("</").append(lang).append(">");
  return out;
}

std::vector<std::vector<std::vector<float>>> Supertonic3UnicodeProcessor::mask(const std::vector<int64_t>& lengths,
                                                                               int64_t maxLen) {
  std::vector<std::vector<std::vector<float>>> out;
  out.reserve(lengths.size());
  const auto width = static_cast<size_t>(std::max<int64_t>(maxLen, 0));
  for (int64_t length : lengths) {
    std::vector<float> row(width, 0.0f);
    const auto ones = static_cast<size_t>(std::clamp<int64_t>(length, 0, static_cast<int64_t>(width)));
    std::fill_n(row.begin(), ones, 1.0f);
    out.push_back({std::move(row)});
  }
  return out;
}

Supertonic3UnicodeProcessor::Encoded Supertonic3UnicodeProcessor::encode(
    const std::vector<std::string>& texts, const std::vector<std::string>& languages) const {
  constexpr int64_t T = Supertonic3Constants::textTFixed;
  std::vector<std::u32string> processed;
  const size_t n = std::min(texts.size(), languages.size());
  for (size_t i = 0; i < n; ++i) {
    if (!Supertonic3Constants::isAvailableLanguage(languages[i])) {
      throw Supertonic3Error::unsupportedLanguage(languages[i]);
    }
    std::string text = preprocess(texts[i], languages[i]);
    if (text.empty()) throw Supertonic3Error::emptyText();
    processed.push_back(unicode::scalars(text));
  }

  Encoded out;
  std::vector<int64_t> lengths;
  for (const auto& scalars : processed) {
    const auto count = static_cast<int64_t>(scalars.size());
    if (count > T) {
      // The closing tag and the end of the text do not reach the model; long Hangul chunks
      // get here because every syllable decomposes into two or three jamo.
      unicodeLogger().warning("Supertonic3 text has " + std::to_string(count) + " scalars after preprocessing; only the first " +
                       std::to_string(T) + " are encoded");
    }
    lengths.push_back(std::min(count, T));
    std::vector<int64_t> row(static_cast<size_t>(T), 0);
    for (int64_t k = 0; k < std::min(count, T); ++k) {
      const auto v = static_cast<uint64_t>(scalars[static_cast<size_t>(k)]);
      row[static_cast<size_t>(k)] = v < indexer_.size() ? indexer_[static_cast<size_t>(v)] : -1;
    }
    out.ids.push_back(std::move(row));
  }
  out.mask = mask(lengths, T);
  return out;
}

}  // namespace sonveil
