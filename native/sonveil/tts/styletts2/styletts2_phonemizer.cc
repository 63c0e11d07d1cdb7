#include "sonveil/tts/styletts2/styletts2_phonemizer.h"

#include <unicode/uchar.h>

#include <set>

#include "sonveil/hub/retry_policy.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/english/english_text_normalizer.h"
#include "sonveil/tts/frontend/g2p/g2p_model.h"
#include "sonveil/tts/styletts2/styletts2_error.h"
#include "sonveil/tts/styletts2/styletts2_text_cleaner.h"

namespace sonveil {
namespace {

bool isWordCharacter(char32_t c) {
  return c == U'\'' || c == U'-' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

const std::set<std::string>& punctuationCharacters() {
  static const std::set<std::string> set = [] {
    const auto chars = unicode::characters(StyleTTS2TextCleaner::punctuation);
    return std::set<std::string>(chars.begin(), chars.end());
  }();
  return set;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator = {}) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string prefixCharacters(std::string_view text, size_t count) {
  const auto chars = unicode::characters(text);
  std::string out;
  for (size_t i = 0; i < chars.size() && i < count; ++i) out += chars[i];
  return out;
}

}  // namespace

StyleTTS2Phonemizer::StyleTTS2Phonemizer(Table wordToPhonemes, Table caseSensitiveWordToPhonemes, G2P g2p)
    : wordToPhonemes_(std::move(wordToPhonemes)),
      caseSensitiveWordToPhonemes_(std::move(caseSensitiveWordToPhonemes)),
      g2p_(std::move(g2p)) {
  if (!g2p_) {
    g2p_ = [](const std::string& word, const platform::CancellationToken& cancel) {
      return G2PModel::shared().phonemize(word, cancel);
    };
  }
}

std::string StyleTTS2Phonemizer::expandMisakiShorthand(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const auto& c : unicode::characters(text)) {
    if (c == "A") out += "e\u026A";
    else if (c == "O") out += "o\u028A";
    else if (c == "I") out += "a\u026A";
    else if (c == "Y") out += "\u0254\u026A";
    else if (c == "W") out += "a\u028A";
    else out += c;
  }
  return out;
}

std::vector<std::string> StyleTTS2Phonemizer::splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) words.push_back(std::move(current));
    current.clear();
  };
  for (const auto& character : unicode::characters(text)) {
    const char32_t c = unicode::firstScalar(character);
    if (unicode::isWhiteSpace(c)) {
      flush();
    } else if (isWordCharacter(c)) {
      current += character;
    } else {
      flush();
      words.push_back(character);
    }
  }
  flush();
  return words;
}

std::string StyleTTS2Phonemizer::normalizeKey(std::string_view word) {
  std::string key;
  for (char32_t c : unicode::scalars(unicode::lowercased(word))) {
    const int8_t category = u_charType(static_cast<UChar32>(c));
    const bool letterOrMark = (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
    if (letterOrMark || category == U_DECIMAL_DIGIT_NUMBER || c == U'\'') unicode::appendUtf8(key, c);
  }
  return key;
}

std::optional<std::vector<std::string>> StyleTTS2Phonemizer::lookupLexicon(const std::string& word) const {
  if (!caseSensitiveWordToPhonemes_.empty()) {
    if (auto it = caseSensitiveWordToPhonemes_.find(word); it != caseSensitiveWordToPhonemes_.end()) return it->second;
  }
  const std::string key = normalizeKey(word);
  if (key.empty()) return std::nullopt;
  if (!caseSensitiveWordToPhonemes_.empty()) {
    if (auto it = caseSensitiveWordToPhonemes_.find(key); it != caseSensitiveWordToPhonemes_.end()) return it->second;
  }
  if (auto it = wordToPhonemes_.find(key); it != wordToPhonemes_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> StyleTTS2Phonemizer::spellAsLetterNames(const std::string& word) const {
  const auto characters = unicode::characters(word);
  if (characters.empty()) return std::nullopt;
  std::vector<std::string> letters;
  for (const auto& c : characters) {
    auto it = caseSensitiveWordToPhonemes_.find(c);
    if (it == caseSensitiveWordToPhonemes_.end() || it->second.empty()) return std::nullopt;
    letters.push_back(expandMisakiShorthand(joined(it->second)));
  }
  return joined(letters, " ");
}

std::string StyleTTS2Phonemizer::phonemize(std::string_view text, const platform::CancellationToken& cancel) const {
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) return "";
  const std::string normalized = EnglishTextNormalizer::normalizeForFrontend(trimmed);
  const auto words = splitWords(normalized);

  std::vector<std::string> pieces;
  int lexiconHits = 0;
  int g2pFallbacks = 0;
  bool resolved = false;
  const auto& punctuation = punctuationCharacters();
  const auto& overrides = EnglishInitialisms::letterNameOverrides();
  // Takes a phoneme string found without G2P.
  const auto hit = [&](std::string phonemes) {
    pieces.push_back(std::move(phonemes));
    ++lexiconHits;
    resolved = true;
  };
  for (const auto& word : words) {
    if (word.empty()) continue;
    const auto characters = unicode::characters(word);
    bool allPunctuation = true;
    for (const auto& c : characters) allPunctuation = allPunctuation && punctuation.count(c) > 0;
    if (allPunctuation) {
      pieces.push_back(word);
      resolved = true;
      continue;
    }
    if (overrides.count(word)) {
      if (auto spelled = spellAsLetterNames(word)) {
        hit(std::move(*spelled));
        continue;
      }
      logger_.notice("Letter-name override '" + word +
                     "' unspellable (missing per-letter lexicon entries); falling back to the bundled pronunciation");
    }
    if (auto entry = lookupLexicon(word); entry && !entry->empty()) {
      hit(expandMisakiShorthand(joined(*entry)));
      continue;
    }
    bool shortCapitals = characters.size() >= 2 && characters.size() <= 5;
    for (const auto& c : characters) shortCapitals = shortCapitals && c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z';
    if (shortCapitals) {
      if (auto spelled = spellAsLetterNames(word)) {
        hit(std::move(*spelled));
        continue;
      }
    }
    try {
      const auto tokens = g2p_(word, cancel);
      if (tokens && !tokens->empty()) {
        pieces.push_back(expandMisakiShorthand(joined(*tokens)));
        ++g2pFallbacks;
        resolved = true;
      } else {
        logger_.notice("G2P returned nil for '" + word + "'; passing graphemes");
        pieces.push_back(word);
      }
    } catch (const std::exception& e) {
      if (RetryPolicy::isCancellation(std::current_exception())) throw;
      logger_.warning("G2P failed for '" + word + "': " + platform::describe(e) + "; passing graphemes");
      pieces.push_back(word);
    }
  }
  if (!wordToPhonemes_.empty()) {
    logger_.debug("Phonemized " + std::to_string(words.size()) + " tokens \u2014 lexicon hits: " +
                  std::to_string(lexiconHits) + ", G2P fallback: " + std::to_string(g2pFallbacks));
  }
  if (!resolved) {
    throw StyleTTS2Error::phonemizationFailed("no words resolved by lexicon or G2P (input='" +
                                              prefixCharacters(text, 40) + "')");
  }
  return joined(pieces, " ");
}

std::vector<int32_t> StyleTTS2Phonemizer::encode(std::string_view text, const platform::CancellationToken& cancel) const {
  return StyleTTS2TextCleaner::encode(phonemize(text, cancel), true);
}

}  // namespace sonveil
