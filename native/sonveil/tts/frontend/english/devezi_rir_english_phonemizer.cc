#include "sonveil/tts/frontend/english/devezi_rir_english_phonemizer.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/base/error.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/frontend/english/english_text_normalizer.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {

constexpr std::array<std::string_view, 5> kVoicelessNonSibilants = {"p", "t", "k", "f", "θ"};
constexpr std::array<std::string_view, 6> kSibilants = {"s", "z", "ʃ", "ʒ", "ʧ", "ʤ"};
constexpr std::array<std::string_view, 3> kSmartApostrophes = {"\u2019", "\u2018", "\u02BC"};
constexpr std::array<std::string_view, 6> kKnownLeadingApostropheWords = {"'cause", "'em",  "'til",
                                                                         "'tis",   "'twas", "'twere"};

const AppLogger& phonemizerLogger() {
  static const AppLogger log("DeveziRirEnglishPhonemizer");
  return log;
}

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& set, std::string_view value) {
  for (std::string_view member : set) {
    if (member == value) return true;
  }
  return false;
}

bool isLetter(std::string_view character) { return unicode::isLetter(unicode::firstScalar(character)); }
bool isLetterOrNumber(std::string_view character) {
  const char32_t c = unicode::firstScalar(character);
  return unicode::isLetter(c) || unicode::isNumber(c);
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out.append(separator);
    out += pieces[i];
  }
  return out;
}

std::size_t characterCount(std::string_view text) { return unicode::characters(text).size(); }

// The word without its last two characters ("'s").
std::string withoutLastTwoCharacters(std::string_view word) {
  const std::vector<std::string> characters = unicode::characters(word);
  std::string out;
  for (std::size_t i = 0; i + 2 < characters.size(); ++i) out += characters[i];
  return out;
}

bool startsKnownLeadingApostropheWord(const std::vector<std::string>& characters, std::size_t at) {
  if (at + 1 >= characters.size() || !isLetter(characters[at + 1])) return false;
  std::string candidate = "'";
  for (std::size_t i = at + 1; i < characters.size() && isLetter(characters[i]); ++i) candidate += characters[i];
  return isOneOf(kKnownLeadingApostropheWords, unicode::lowercased(candidate));
}

}  // namespace

DeveziRirEnglishPhonemizer::DeveziRirEnglishPhonemizer(Table wordToPhonemes, Table caseSensitiveWordToPhonemes,
                                                       std::unordered_map<std::string, std::string> customLexicon,
                                                       std::set<std::string, std::less<>> allowedPunctuation)
    : wordToPhonemes_(std::move(wordToPhonemes)),
      caseSensitiveWordToPhonemes_(std::move(caseSensitiveWordToPhonemes)),
      customLexicon_(std::move(customLexicon)),
      allowedPunctuation_(std::move(allowedPunctuation)) {}

std::string DeveziRirEnglishPhonemizer::normalizeApostrophes(std::string_view text) {
  std::string out(text);
  for (std::string_view smart : kSmartApostrophes) out = unicode::replacingAll(std::move(out), smart, "'");
  return out;
}

std::vector<std::string> DeveziRirEnglishPhonemizer::splitWords(std::string_view text) {
  const std::vector<std::string> characters = unicode::characters(text);
  std::vector<std::string> words;
  std::string current;
  const auto flush = [&] {
    if (!current.empty()) words.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::string& c = characters[i];
    if (unicode::isWhiteSpace(unicode::firstScalar(c))) {
      flush();
    } else if (c == "'") {
      if (!current.empty() && i + 1 < characters.size() && isLetterOrNumber(characters[i + 1])) {
        current += c;  // don't
      } else if (current.empty() && startsKnownLeadingApostropheWord(characters, i)) {
        current += c;  // 'tis
      } else {
        flush();
        words.push_back(c);
      }
    } else if (isLetterOrNumber(c) || c == "-") {
      current += c;
    } else {
      flush();
      words.push_back(c);
    }
  }
  flush();
  return words;
}

std::string DeveziRirEnglishPhonemizer::normalizeKey(std::string_view word) {
  std::string out;
  for (char32_t c : unicode::scalars(unicode::lowercased(word))) {
    if (unicode::isLetter(c) || unicode::isDecimalNumeric(c) || c == U'\'') unicode::appendUtf8(out, c);
  }
  return out;
}

std::string DeveziRirEnglishPhonemizer::clitic(std::string_view phonemes) {
  const std::vector<std::string> characters = unicode::characters(phonemes);
  if (characters.empty()) return "z";
  if (isOneOf(kVoicelessNonSibilants, characters.back())) return "s";
  if (isOneOf(kSibilants, characters.back())) return "\u1D7Bz";
  return "z";
}

std::string DeveziRirEnglishPhonemizer::phonemize(std::string_view text, const Fallback& fallback) const {
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) throw VorevoRevUvida::inputProcessingFailed("(empty input)");
  std::vector<std::string> tokens;
  for (const std::string& word : splitWords(normalizeApostrophes(trimmed))) {
    if (word.empty()) continue;
    if (characterCount(word) == 1 && !isLetterOrNumber(word)) {
      if (!allowedPunctuation_.contains(word)) continue;
      if (tokens.empty()) {
        tokens.push_back(word);
      } else {
        tokens.back() += word;
      }
      continue;
    }
    if (auto phonemes = resolveWord(word, true, fallback)) tokens.push_back(std::move(*phonemes));
  }
  std::string out = joined(tokens, " ");
  if (out.empty()) throw VorevoRevUvida::inputProcessingFailed("produced no phonemes for input '" + trimmed + "'");
  return out;
}

std::optional<std::string> DeveziRirEnglishPhonemizer::custom(const std::string& word) const {
  if (const auto it = customLexicon_.find(word); it != customLexicon_.end()) return it->second;
  if (const auto it = customLexicon_.find(normalizeKey(word)); it != customLexicon_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> DeveziRirEnglishPhonemizer::resolveWord(const std::string& word, bool allowFallback,
                                                                   const Fallback& fallback) const {
  const std::string key = normalizeKey(word);
  const std::string lowered = unicode::lowercased(word);
  if (!customLexicon_.empty()) {
    if (auto found = custom(word)) return found;
  }
  if (EnglishInitialisms::letterNameOverrides().contains(word)) {
    if (auto spelled = spellAsLetterNames(word)) return spelled;
    phonemizerLogger().warning("Letter-name override '" + word + "' unspellable (missing per-letter lexicon entries); " +
                     "falling back to the bundled pronunciation");
  }
  if (auto found = lookupMisakiWord(word)) return found;
  const std::size_t length = characterCount(word);
  if (length >= 2 && length <= 5 && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    if (auto spelled = spellAsLetterNames(word)) return spelled;
  }
  if (auto found = resolveWholeCompoundPossessive(word, lowered)) return found;
  if (word.find('-') != std::string::npos) {
    if (auto found = resolveHyphenatedCompound(word, allowFallback, fallback)) return found;
  }
  if (auto found = resolvePossessive(word, lowered, fallback)) return found;
  if (!allowFallback || key.empty()) return std::nullopt;

  std::optional<std::vector<std::string>> tokens;
  try {
    tokens = fallback(key);
  } catch (const std::exception& e) {
    phonemizerLogger().warning("G2P failed on word '" + key + "': " + platform::describe(e));
    throw;
  }
  if (!tokens || tokens->empty()) {
    phonemizerLogger().warning("G2P returned nil for word '" + key + "' \u2014 skipping");
    return std::nullopt;
  }
  return joined(*tokens, "");
}

std::optional<std::string> DeveziRirEnglishPhonemizer::lookupMisakiWord(const std::string& word) const {
  const std::string key = normalizeKey(word);
  // The first key found decides, even when its entry has no tokens.
  for (const auto& [table, entry] : {std::pair{&caseSensitiveWordToPhonemes_, word},
                                     std::pair{&caseSensitiveWordToPhonemes_, key},
                                     std::pair{&wordToPhonemes_, unicode::lowercased(word)},
                                     std::pair{&wordToPhonemes_, key}}) {
    const auto it = table->find(entry);
    if (it == table->end()) continue;
    if (it->second.empty()) return std::nullopt;
    return joined(it->second, "");
  }
  return std::nullopt;
}

std::optional<std::string> DeveziRirEnglishPhonemizer::spellAsLetterNames(const std::string& word) const {
  std::vector<std::string> letters;
  for (const std::string& character : unicode::characters(word)) {
    const auto it = caseSensitiveWordToPhonemes_.find(character);
    if (it == caseSensitiveWordToPhonemes_.end() || it->second.empty()) return std::nullopt;
    letters.push_back(joined(it->second, ""));
  }
  if (letters.empty()) return std::nullopt;
  return joined(letters, " ");
}

std::optional<std::string> DeveziRirEnglishPhonemizer::resolveWholeCompoundPossessive(const std::string& word,
                                                                                      const std::string& lowered) const {
  if (word.find('-') == std::string::npos || !lowered.ends_with("'s")) return std::nullopt;
  const std::string base = withoutLastTwoCharacters(word);
  if (base.empty() || base.ends_with('\'')) return std::nullopt;
  std::optional<std::string> phonemes = custom(base);
  if (!phonemes) phonemes = lookupMisakiWord(base);
  if (!phonemes || phonemes->empty()) return std::nullopt;
  return *phonemes + clitic(*phonemes);
}

std::optional<std::string> DeveziRirEnglishPhonemizer::resolveHyphenatedCompound(const std::string& word,
                                                                                 bool allowFallback,
                                                                                 const Fallback& fallback) const {
  const std::vector<std::string> pieces = unicode::splitDroppingEmpty(word, '-');
  if (pieces.size() < 2) return std::nullopt;
  std::vector<std::string> phonemes;
  for (const std::string& piece : pieces) {
    auto resolved = resolveWord(piece, allowFallback, fallback);
    if (!resolved || resolved->empty()) return std::nullopt;
    phonemes.push_back(std::move(*resolved));
  }
  return joined(phonemes, " ");
}

std::optional<std::string> DeveziRirEnglishPhonemizer::resolvePossessive(const std::string& word,
                                                                         const std::string& lowered,
                                                                         const Fallback& fallback) const {
  if (characterCount(word) <= 2 || !lowered.ends_with("'s")) return std::nullopt;
  const std::string base = withoutLastTwoCharacters(word);
  if (base.empty() || base.ends_with('\'')) return std::nullopt;
  // The base never goes to the neural fallback: a name it does not know is better read whole.
  auto phonemes = resolveWord(base, false, fallback);
  if (!phonemes || phonemes->empty()) return std::nullopt;
  return *phonemes + clitic(*phonemes);
}

}  // namespace sonveil
