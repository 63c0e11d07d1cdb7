// Word pronunciation rules of the LuxTTS front end: variant choice by context, and pronunciations
// made up for words the lexicon lacks (endings, case splits, spelling).

#include <unicode/uchar.h>

#include <algorithm>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"
#include "sonveil/tts/luxtts/luxtts_text.h"

namespace sonveil {
namespace {

constexpr std::string_view kPrimary = "\u02C8";
constexpr std::string_view kSecondary = "\u02CC";

bool isSingleScalar(std::string_view character) { return unicode::scalarCount(character) == 1; }

// Case of a whole character: a single scalar by its property, a cluster by its case mappings.
bool isUppercase(std::string_view character) {
  if (isSingleScalar(character) && u_hasBinaryProperty(static_cast<UChar32>(unicode::firstScalar(character)), UCHAR_UPPERCASE)) {
    return true;
  }
  return unicode::uppercased(character) == character && unicode::lowercased(character) != character;
}

bool isLowercase(std::string_view character) {
  if (isSingleScalar(character) && u_hasBinaryProperty(static_cast<UChar32>(unicode::firstScalar(character)), UCHAR_LOWERCASE)) {
    return true;
  }
  return unicode::lowercased(character) == character && unicode::uppercased(character) != character;
}

bool isLetterCharacter(std::string_view character) { return unicode::isLetter(unicode::firstScalar(character)); }

std::string lastCharacter(std::string_view text) {
  const auto characters = unicode::characters(text);
  return characters.empty() ? std::string() : characters.back();
}

bool isNextVowel(const LuxTtsG2p::WordContext& c) {
  return c.nextFirstPhone && LuxTtsG2p::isVowel(*c.nextFirstPhone);
}

std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

}  // namespace

std::string LuxTtsG2p::selectWord(std::string_view word, const WordContext& c) const {
  const std::string lower = unicode::lowercased(word);
  const auto characters = unicode::characters(word);
  if (characters.size() > 1 && unicode::uppercased(word) == word &&
      std::all_of(characters.begin(), characters.end(), [](const std::string& ch) { return isLetterCharacter(ch); }) &&
      allcapsWords.count(lower) == 0) {
    return spellLetters(word);
  }
  if (c.flag) {
    if (const auto h = homographs.find(lower); h != homographs.end()) {
      if (const auto reading = h->second.find(*c.flag); reading != h->second.end()) return reading->second;
    }
  }
  const Row* row = lookup(word);
  if (row == nullptr) return oovPron(word);
  const std::string mid(row->mid());
  if (c.atEnd) return std::string(row->finalForm().value_or(mid));
  if (const auto unstr = row->unstr(); unstr && !c.stressedAfter && !c.nextIsBreak) {
    std::string result(*unstr);
    const auto vowel = row->vowel();
    if (vowel && isNextVowel(c) && !mid.empty()) {
      const std::string last = lastCharacter(mid);
      if (*vowel == mid + "\u0279" && luxtts::endsWith(result, last)) {
        result += "\u0279";
      } else if (*vowel == unicode::droppingLastCharacter(mid) + "\u027E" && luxtts::endsWith(result, last)) {
        result = unicode::droppingLastCharacter(result) + "\u027E";
      }
    }
    return result;
  }
  if (c.nextIsBreak) return std::string(row->pause().value_or(mid));
  if (c.nextFirstPhone == "\u0279" && row->rvar()) return std::string(*row->rvar());
  if (isNextVowel(c) && row->vowel()) return std::string(*row->vowel());
  if (c.atStart && row->start()) return std::string(*row->start());
  return mid;
}

std::string LuxTtsG2p::selectHyph(const std::vector<std::string>& parts, const WordContext& c) const {
  const std::string whole = joined(parts, "-");
  if (lookup(whole) != nullptr) return selectWord(whole, c);
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 == parts.size()) {
      WordContext last = c;
      last.flag.reset();
      last.atStart = false;
      out += selectWord(parts[i], last);
    } else if (const Row* row = lookup(parts[i])) {
      out += row->mid();
    } else {
      out += oovPron(parts[i]);
    }
  }
  return out;
}

std::string LuxTtsG2p::selectPhrase(const PhraseEntry& entry, const std::vector<std::string>& tokens,
                                    const WordContext& c) const {
  bool firstCap = false;
  if (!tokens.empty()) {
    const auto characters = unicode::characters(tokens.front());
    firstCap = !characters.empty() && isLetterCharacter(characters.front()) && isUppercase(characters.front());
  }
  if (c.atStart) {
    if (firstCap && entry.startcap) return *entry.startcap;
    if (entry.start) return *entry.start;
  }
  if (c.atEnd && entry.finalForm) return *entry.finalForm;
  if (c.nextFirstPhone && !c.atEnd && !c.nextIsBreak) {
    if (*c.nextFirstPhone == "\u0279" && entry.rvar) return *entry.rvar;
    if (isNextVowel(c) && entry.vowel) return *entry.vowel;
  }
  if (!c.atEnd) {
    if (firstCap && entry.midcap) return *entry.midcap;
    if (entry.mid) return *entry.mid;
  }
  std::vector<std::string> words;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Row* row = lookup(tokens[i]);
    if (row == nullptr) {
      words.push_back(oovPron(tokens[i]));
    } else if (c.atEnd && i + 1 == tokens.size()) {
      words.emplace_back(row->finalForm().value_or(row->mid()));
    } else {
      words.emplace_back(row->mid());
    }
  }
  return joined(words, " ");
}

std::string LuxTtsG2p::oovPron(std::string_view word) const {
  const std::string w = luxtts::straightApostrophes(unicode::lowercased(word));
  const auto exactThenLower = [&](const std::string& key) -> const Row* {
    if (const auto it = entries.find(key); it != entries.end()) return &it->second;
    if (const auto it = entries.find(unicode::lowercased(key)); it != entries.end()) return &it->second;
    return nullptr;
  };
  for (std::string_view ending : {std::string_view("'s"), std::string_view("s'")}) {
    if (!luxtts::endsWith(w, ending)) continue;
    const std::string stem = luxtts::straightApostrophes(w.substr(0, w.size() - 2));
    if (const Row* row = exactThenLower(stem)) return suffixS(row->mid());
  }
  if (luxtts::endsWith(w, "s")) {
    if (const Row* row = lookup(std::string_view(w).substr(0, w.size() - 1))) return suffixS(row->mid());
  }
  if (unicode::characters(word).size() > 1 && unicode::uppercased(word) == word &&
      word.find('\'') == std::string_view::npos) {
    return spellLetters(word);
  }
  const std::vector<std::string> parts = camelParts(word);
  if (parts.size() < 2) return spellLetters(word);
  std::vector<std::string> spoken;
  for (const auto& part : parts) {
    if (unicode::characters(part).size() == 1 && isLetterCharacter(part)) {
      const auto name = letters.find(unicode::lowercased(part));
      spoken.push_back(letterNameWithStress(name == letters.end() ? std::string_view() : name->second, kPrimary));
    } else if (const Row* row = exactThenLower(luxtts::straightApostrophes(part))) {
      spoken.emplace_back(row->mid());
    } else {
      spoken.push_back(oovPron(part));
    }
  }
  return joined(spoken, " ");
}

std::string LuxTtsG2p::spellLetters(std::string_view word) const {
  std::vector<std::string> kept;
  for (auto& character : unicode::characters(unicode::lowercased(word))) {
    if (isLetterCharacter(character)) kept.push_back(std::move(character));
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto name = letters.find(kept[i]);
    out += letterNameWithStress(name == letters.end() ? std::string_view() : name->second,
                                i + 1 == kept.size() ? kPrimary : kSecondary);
  }
  return out;
}

std::string LuxTtsG2p::letterNameWithStress(std::string_view name, std::string_view mark) {
  const std::string stripped =
      unicode::replacingAll(unicode::replacingAll(std::string(name), kPrimary, ""), kSecondary, "");
  std::string before;
  const auto characters = unicode::characters(stripped);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (isVowel(characters[i])) {
      std::string out = before + std::string(mark);
      for (std::size_t j = i; j < characters.size(); ++j) out += characters[j];
      return out;
    }
    before += characters[i];
  }
  return std::string(mark) + stripped;
}

std::vector<std::string> LuxTtsG2p::camelParts(std::string_view word) {
  const auto chars = unicode::characters(word);
  const std::size_t n = chars.size();
  std::vector<std::string> parts;
  std::string current;
  const auto close = [&] {
    if (!current.empty()) parts.push_back(current);
    current.clear();
  };
  const auto extendsWord = [&](std::size_t k) { return isLowercase(chars[k]) || chars[k] == "'"; };
  std::size_t i = 0;
  while (i < n) {
    if (isUppercase(chars[i])) {
      std::size_t j = i;
      while (j < n && isUppercase(chars[j])) current += chars[j++];
      if (j == n) {
        close();
        break;
      }
      if (extendsWord(j)) {
        // The run's last capital starts the next word.
        if (j - i > 1) {
          const std::string last = chars[j - 1];
          current.resize(current.size() - last.size());
          close();
          current = last;
        }
      } else {
        close();
      }
      i = j;
      if (!extendsWord(j)) continue;
    }
    current += chars[i++];
    while (i < n && extendsWord(i)) current += chars[i++];
    close();
  }
  return parts;
}

std::string LuxTtsG2p::suffixS(std::string_view pron) {
  if (pron.empty()) return std::string(pron);
  const std::string last = lastCharacter(pron);
  if (isSibilant(last)) return std::string(pron) + "\u026Az";
  if (isVoiceless(last)) return std::string(pron) + "s";
  return std::string(pron) + "z";
}

std::optional<std::string> LuxTtsG2p::firstPhone(std::string_view pron) {
  for (auto& character : unicode::characters(pron)) {
    if (!isStressMark(character)) return std::move(character);
  }
  return std::nullopt;
}

}  // namespace sonveil
