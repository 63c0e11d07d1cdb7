#include <map>
#include <set>
#include <vector>

#include "sonveil/tts/frontend/french/french_phonology.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::FrenchPhonology {
namespace {

struct Token {
  std::string text;
  bool isWord = false;
  bool spaceBefore = false;
};

struct Item {
  bool isWord = false;
  std::string phonemes;
  std::string word;
  bool hAspire = false;
  bool spaceBefore = false;
};

struct Phrase {
  std::vector<std::string> words;
  std::string phonemes;
};

const std::vector<Phrase>& phrases() {
  static const std::vector<Phrase> p{{{"tout", "le", "monde"}, "tulmˈɔ̃d"},
                                     {{"parce", "que"}, "paʁskˌə"},
                                     {{"est-ce", "que"}, "ɛs kə"},
                                     {{"c'est-à-dire"}, "sɛtadˈiʁ"},
                                     {{"etc"}, "ɛtseteʁˈa"}};
  return p;
}

const std::map<std::string, std::string>& letterNames() {
  static const std::map<std::string, std::string> m{
      {"a", "a"},  {"b", "be"}, {"c", "se"},      {"d", "de"}, {"e", "ə"},  {"f", "ɛf"},     {"g", "ʒe"},
      {"h", "aʃ"}, {"i", "i"},  {"j", "ʒi"},      {"k", "ka"}, {"l", "ɛl"}, {"m", "ɛm"},     {"n", "ɛn"},
      {"o", "o"},  {"p", "pe"}, {"q", "ky"},      {"r", "ɛʁ"}, {"s", "ɛs"}, {"t", "te"},     {"u", "y"},
      {"v", "ve"}, {"w", "dubləve"}, {"x", "iks"}, {"y", "iɡʁɛk"}, {"z", "zɛd"}};
  return m;
}

const std::map<std::string, std::string>& elisionPrefixes() {
  static const std::map<std::string, std::string> m{
      {"jusqu", "ʒysk"}, {"lorsqu", "lɔʁsk"}, {"puisqu", "pɥisk"}, {"quoiqu", "kwak"}, {"qu", "k"},
      {"l", "l"},        {"d", "d"},          {"j", "ʒ"},          {"m", "m"},         {"n", "n"},
      {"s", "s"},        {"t", "t"},          {"c", "s"}};
  return m;
}

const std::set<std::string>& unstressedWords() {
  static const std::set<std::string> s{
      "de",     "les",   "la",    "et",      "le",     "des",    "à",      "un",    "est",    "du",     "en",
      "une",    "que",   "qui",   "a",       "il",     "pour",   "dans",   "plus",  "sur",    "au",     "ce",
      "ou",     "se",    "qu",    "leur",    "aux",    "par",    "comme",  "mais",  "autres", "vous",   "ne",
      "tout",   "y",     "ils",   "on",      "leurs",  "peu",    "tous",   "son",   "elle",   "cette",  "car",
      "ces",    "sa",    "autre", "elles",   "toute",  "ses",    "chaque", "sans",  "sous",   "nous",   "entre",
      "très",   "nos",   "dont",  "où",      "vos",    "tel",    "quand",  "lors",  "vers",   "eu",     "toutes",
      "tels",   "près",  "non",   "celles",  "furent", "me",     "ceux",   "notre", "quel",   "cet",    "telle",
      "quelle", "je",    "ni",    "mes",     "chez",   "ça",     "quant",  "dès",   "votre",  "faut",   "sommes",
      "l",      "d",     "j",     "m",       "n",      "s",      "t",      "c",     "jusqu",  "lorsqu", "puisqu",
      "te",     "tu",    "mon",   "ma",      "ton",    "ta",     "pas",    "contre"};
  return s;
}

const std::set<std::string>& secondaryWords() {
  static const std::set<std::string> s{
      "avec",  "aussi",  "plusieurs", "cela",   "ainsi",  "beaucoup", "après",   "plupart", "quelques",
      "encore", "soit",  "assez",     "parmi",  "toujours", "afin",   "presque", "alors",   "avant",
      "mieux", "durant", "tandis",    "rien",   "depuis", "comment",  "quelque", "néanmoins", "jamais",
      "loin",  "autour", "toutefois", "lorsque", "puisque", "lui"};
  return s;
}

const std::set<std::string>& pauseMarks() {
  static const std::set<std::string> s{",", ".", "!", "?", ";", ":", "—", "…", "(", ")", "«", "»", "\"", "“", "”"};
  return s;
}

const std::map<std::string, std::string>& reducedClitics() {
  static const std::map<std::string, std::string> m{{"je", "ʒ"}, {"ce", "s"}};
  return m;
}

const std::set<std::string>& unstressedClitics() {
  static const std::set<std::string> s{"il", "ils", "on", "vous", "nous", "tu", "le",
                                       "la", "les", "en", "y",  "lui",  "leur"};
  return s;
}

bool isLetterCharacter(const std::string& c) { return unicode::isLetter(unicode::firstScalar(c)); }

std::vector<Token> tokenize(const std::string& text) {
  const std::vector<std::string> chars = unicode::characters(text);
  std::vector<Token> tokens;
  bool pendingSpace = false;
  std::size_t i = 0;
  while (i < chars.size()) {
    const std::string& c = chars[i];
    const char32_t first = unicode::firstScalar(c);
    if (unicode::isWhiteSpace(first)) {
      pendingSpace = true;
      ++i;
      continue;
    }
    if (unicode::isLetter(first)) {
      std::string word;
      auto takeLetters = [&] {
        while (i < chars.size() && isLetterCharacter(chars[i])) word += chars[i++];
      };
      takeLetters();
      while (i + 1 < chars.size() && (chars[i] == "'" || chars[i] == "-") && isLetterCharacter(chars[i + 1])) {
        word += chars[i++];
        takeLetters();
      }
      if (i < chars.size() && chars[i] == "'") word += chars[i++];
      tokens.push_back({std::move(word), true, pendingSpace});
      pendingSpace = false;
      continue;
    }
    if (unicode::isNumber(first) || c == "_") {
      ++i;
      continue;
    }
    tokens.push_back({c, false, pendingSpace});
    pendingSpace = false;
    ++i;
  }
  return tokens;
}

bool isSpelledAcronym(const std::string& token) {
  if (token != unicode::uppercased(token) || token == unicode::lowercased(token)) return false;
  const std::vector<std::string> chars = unicode::characters(token);
  if (chars.size() == 1) {
    return letterNames().count(unicode::lowercased(token)) && token != "A" && token != "Y";
  }
  if (chars.size() >= 2 && chars.size() <= 5) {
    static const std::vector<std::string> vowels = unicode::characters("AEIOUYÀÂÉÈÊËÎÏÔÛÙÜ");
    for (const std::string& c : chars) {
      for (const std::string& v : vowels) {
        if (c == v) return false;
      }
    }
    return true;
  }
  return false;
}

std::string spell(const std::string& word) {
  std::vector<std::string> names;
  for (const std::string& c : unicode::characters(word)) {
    if (auto it = letterNames().find(c); it != letterNames().end()) names.push_back(it->second);
  }
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += addStress(names[i], i + 1 == names.size() ? Stress::primary : Stress::secondary);
  }
  return out;
}

std::string join(const std::vector<Item>& items) {
  std::string out;
  bool pendingSpace = false;
  bool previousIsWord = false;
  for (const Item& item : items) {
    if (item.phonemes.empty()) {
      pendingSpace = pendingSpace || item.spaceBefore;
      continue;
    }
    if (!out.empty() && (item.spaceBefore || pendingSpace || (item.isWord && previousIsWord))) out += ' ';
    out += item.phonemes;
    pendingSpace = false;
    previousIsWord = item.isWord;
  }
  return out;
}

std::vector<std::string> splitDropEmpty(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

Stress cliticStress(const std::string& piece) {
  if (unstressedClitics().count(piece)) return Stress::unstressed;
  if (piece == "moi" || piece == "toi") return Stress::secondary;
  return Stress::primary;
}

WordPhonemes compoundPhonemes(const std::string& q, const Lookup& lookup) {
  const std::vector<std::string> pieces = splitDropEmpty(q, '-');
  std::vector<WordPhonemes> read;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    if (i == 0) {
      read.push_back(wordPhonemes(piece, unstressedWords().count(piece) ? Stress::unstressed : Stress::primary, lookup));
    } else if (piece == "t") {
      read.push_back({"t", false});
    } else if (auto it = reducedClitics().find(piece); it != reducedClitics().end()) {
      read.push_back({it->second, false});
    } else {
      read.push_back(wordPhonemes(piece, cliticStress(piece), lookup));
    }
  }
  WordPhonemes out;
  for (std::size_t i = 0; i < read.size(); ++i) {
    std::string p = read[i].phonemes;
    if (i + 1 < read.size() && !read[i + 1].hAspire && startsWithVowel(read[i + 1].phonemes)) {
      p = applyLiaison(pieces[i], p);
    }
    out.phonemes += p;
  }
  out.hAspire = !read.empty() && read.front().hAspire;
  return out;
}

Item wordItem(const std::vector<Token>& tokens, std::size_t k, const IsLexiconEntry& isLexiconEntry,
              const Lookup& lookup) {
  const Token& token = tokens[k];
  const std::string lower = unicode::lowercased(token.text);
  const bool endsWithApostrophe = !lower.empty() && lower.back() == '\'';
  std::string q = lower;
  while (!q.empty() && q.back() == '\'') q.pop_back();

  if (isSpelledAcronym(token.text)) return {true, spell(q), q, false, token.spaceBefore};

  std::string p0;
  if (endsWithApostrophe && elisionPrefixes().count(q)) {
    p0 = elisionPrefixes().at(q);
    q.clear();
  } else if (const std::size_t apostrophe = q.find('\''); apostrophe != std::string::npos && !isLexiconEntry(q)) {
    if (auto it = elisionPrefixes().find(q.substr(0, apostrophe)); it != elisionPrefixes().end()) {
      p0 = it->second;
      q = q.substr(apostrophe + 1);
    }
  }

  std::string base = q;
  if (const std::size_t apostrophe = q.find('\''); apostrophe != std::string::npos) {
    if (elisionPrefixes().count(q.substr(0, apostrophe))) base = q.substr(apostrophe + 1);
  }

  Stress stress = Stress::primary;
  if (unstressedWords().count(base)) {
    stress = Stress::unstressed;
  } else if (secondaryWords().count(base)) {
    stress = Stress::secondary;
  }
  // A function word before a pause or at the end is stressed.
  if (stress != Stress::primary && (k + 1 == tokens.size() || pauseMarks().count(tokens[k + 1].text))) {
    stress = Stress::primary;
  }

  WordPhonemes read;
  if (q.find('-') != std::string::npos && stress == Stress::primary) {
    read = compoundPhonemes(q, lookup);
  } else if (!q.empty()) {
    read = wordPhonemes(q, stress, lookup);
  }
  if (!p0.empty()) read.phonemes = mapToEspeak(p0, "") + read.phonemes;
  return {true, std::move(read.phonemes), std::move(base), read.hAspire, token.spaceBefore};
}

}  // namespace

std::string phonemize(std::string_view text, const IsLexiconEntry& isLexiconEntry, const Lookup& lookup) {
  std::string normalized = unicode::nfc(text);
  normalized = unicode::replacingAll(std::move(normalized), "’", "'");
  normalized = unicode::replacingAll(std::move(normalized), "«", "“");
  normalized = unicode::replacingAll(std::move(normalized), "»", "”");
  const std::vector<Token> tokens = tokenize(normalized);

  std::vector<Item> items;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& token = tokens[k];
    if (!token.isWord) {
      items.push_back({false, token.text, "", false, token.spaceBefore});
      continue;
    }
    const Phrase* matched = nullptr;
    for (const Phrase& phrase : phrases()) {
      const std::size_t n = phrase.words.size();
      if (k + n > tokens.size()) continue;
      bool ok = true;
      for (std::size_t j = 0; j < n && ok; ++j) {
        ok = tokens[k + j].isWord && unicode::lowercased(tokens[k + j].text) == phrase.words[j];
      }
      if (ok) {
        matched = &phrase;
        break;
      }
    }
    if (matched) {
      const std::size_t n = matched->words.size();
      items.push_back({true, matched->phonemes, unicode::lowercased(tokens[k + n - 1].text), false, token.spaceBefore});
      k += n - 1;
      continue;
    }
    items.push_back(wordItem(tokens, k, isLexiconEntry, lookup));
  }

  // Liaison; left to right, so the next item is still as it was before this pass.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const Item& next = items[i + 1];
    if (items[i].isWord && next.isWord && !next.hAspire && startsWithVowel(next.phonemes)) {
      items[i].phonemes = applyLiaison(items[i].word, items[i].phonemes);
    }
  }
  return join(items);
}

}  // namespace sonveil::FrenchPhonology
