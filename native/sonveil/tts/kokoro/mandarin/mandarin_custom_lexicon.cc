#include "sonveil/tts/kokoro/mandarin/mandarin_custom_lexicon.h"

#include <algorithm>
#include <unordered_set>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_bopomofo_map.h"

namespace sonveil {
namespace {

using Token = MandarinCustomLexicon::Token;

[[noreturn]] void fail(const std::string& message) {
  throw VorevoRevUvida::inputProcessingFailed("MandarinCustomLexicon: " + message);
}

// What the v1.1-zh vocabulary holds as the front end writes it: Zhuyin letters, the Han
// characters standing for finals, tone digits and the pass-through punctuation.
const std::unordered_set<std::string>& allowedBopomofo() {
  static const auto* set = [] {
    auto* s = new std::unordered_set<std::string>;
    for (const auto* map : {&MandarinBopomofoMap::initialMap(), &MandarinBopomofoMap::finalMap()}) {
      for (const auto& [key, value] : *map) {
        for (auto& c : unicode::characters(value)) s->insert(std::move(c));
      }
    }
    for (const char* digit : {"1", "2", "3", "4", "5"}) s->insert(digit);
    for (const auto& p : MandarinBopomofoMap::allowedPunctuation()) s->insert(p);
    return s;
  }();
  return *set;
}

void validateBopomofo(const std::string& bopomofo, const std::string& word) {
  for (const std::string& c : unicode::characters(bopomofo)) {
    if (!allowedBopomofo().contains(c)) {
      fail("'" + word + "' bopomofo token contains char '" + c + "' that is not in the v1.1-zh vocab");
    }
  }
}

Token parseToken(const std::string& token, const std::string& word) {
  if (token.empty()) fail("'" + word + "' has an empty token");
  if (token[0] == '@') {
    const std::string bopomofo = token.substr(1);
    if (bopomofo.empty()) fail("'" + word + "' has a bare '@' token");
    validateBopomofo(bopomofo, word);
    return Token::ofBopomofo(bopomofo);
  }
  const auto syllable = MandarinPinyinNormalizer::parseDigitForm(token);
  if (!syllable) {
    fail("'" + word + "' has invalid pinyin token '" + token + "' (expected base+tone-digit, e.g. 'zi4')");
  }
  if (!MandarinBopomofoMap::encode(syllable->base, syllable->tone, false)) {
    fail("'" + word + "' token '" + token + "' parsed but MandarinBopomofoMap can't encode it");
  }
  return Token::ofSyllable(*syllable);
}

std::int64_t maxCharCount(const MandarinCustomLexicon::Entries& entries) {
  std::int64_t most = 0;
  for (const auto& [key, tokens] : entries) {
    most = std::max(most, static_cast<std::int64_t>(unicode::characters(key).size()));
  }
  return most;
}

// Fields of a line split at White_Space, empty fields dropped.
std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> out;
  std::u32string field;
  for (char32_t c : unicode::scalars(line)) {
    if (unicode::isWhiteSpace(c)) {
      if (!field.empty()) out.push_back(unicode::utf8(field));
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  if (!field.empty()) out.push_back(unicode::utf8(field));
  return out;
}

}  // namespace

MandarinCustomLexicon::MandarinCustomLexicon(Entries entries)
    : entries_(std::move(entries)), maxKeyCharCount_(maxCharCount(entries_)) {}

MandarinCustomLexicon::MandarinCustomLexicon(const std::map<std::string, std::vector<std::string>>& entries) {
  Entries converted;
  for (const auto& [word, tokens] : entries) {
    if (word.empty()) fail("empty word");
    if (tokens.empty()) fail("'" + word + "' has no tokens");
    std::vector<Token> parsed;
    parsed.reserve(tokens.size());
    for (const auto& token : tokens) parsed.push_back(parseToken(token, word));
    converted.emplace(word, std::move(parsed));
  }
  entries_ = std::move(converted);
  maxKeyCharCount_ = maxCharCount(entries_);
}

const MandarinCustomLexicon& MandarinCustomLexicon::empty() {
  static const MandarinCustomLexicon lexicon;
  return lexicon;
}

MandarinCustomLexicon MandarinCustomLexicon::parse(std::string_view text) {
  std::map<std::string, std::vector<std::string>> entries;
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t stop = std::min(text.find('\n', at), text.size());
    std::string_view raw = text.substr(at, stop - at);
    at = stop + 1;
    ++lineNumber;
    if (raw.ends_with('\r') && stop < text.size()) raw.remove_suffix(1);  // CR LF line end

    const std::string line = unicode::trimmingBlanks(raw);
    if (line.empty() || line.starts_with('#')) continue;
    std::vector<std::string> parts = fields(line);
    if (parts.size() < 2) fail("line " + std::to_string(lineNumber) + " has no tokens: '" + line + "'");
    const std::string word = parts.front();
    if (entries.contains(word)) fail("duplicate word '" + word + "' on line " + std::to_string(lineNumber));
    parts.erase(parts.begin());
    entries.emplace(word, std::move(parts));
  }
  return MandarinCustomLexicon(entries);
}

MandarinCustomLexicon MandarinCustomLexicon::load(const std::filesystem::path& file) {
  const std::string text = readFileContents(file);
  if (!unicode::isValidUtf8(text)) fail("file is not valid UTF-8 at " + file.string());
  return parse(text);
}

MandarinCustomLexicon MandarinCustomLexicon::merged(const MandarinCustomLexicon& other) const {
  Entries entries = entries_;
  for (const auto& [word, tokens] : other.entries_) entries.insert_or_assign(word, tokens);
  return MandarinCustomLexicon(std::move(entries));
}

}  // namespace sonveil
