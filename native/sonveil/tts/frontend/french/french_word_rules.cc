#include <set>
#include <vector>

#include "sonveil/tts/frontend/french/french_phonology.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::FrenchPhonology {
namespace {

constexpr char32_t kPrimary = U'\u02C8';
constexpr char32_t kSecondary = U'\u02CC';
constexpr char32_t kNasal = U'\u0303';
constexpr char32_t kG = U'\u0261';

constexpr std::u32string_view kVowels = U"aeiouyøœɛɔɑəɜ";
constexpr std::u32string_view kConsonants = U"bdfɡklmnpstvzʃʒʁjwɲŋ";
constexpr std::u32string_view kOnsetSeconds = U"ʁlj";

bool in(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }
bool isVowel(char32_t c) { return in(kVowels, c); }
bool isConsonant(char32_t c) { return in(kConsonants, c); }
bool isStressMark(char32_t c) { return c == kPrimary || c == kSecondary; }

const std::set<std::string>& sLiaisonWords() {
  static const std::set<std::string> s{"plus", "nous",   "vous", "sous",   "dans",  "pas",     "mais",
                                       "très", "jamais", "trois", "moins", "puis",  "depuis",  "alors",
                                       "toujours", "après", "dès", "chez", "assez"};
  return s;
}

const std::set<std::string>& tLiaisonWords() {
  static const std::set<std::string> s{"tout",  "sont",    "ont",    "fait",  "peut",   "doit", "vont",  "font",
                                       "dont",  "quand",   "grand",  "petit", "avant",  "pendant", "devant",
                                       "était", "est",     "soit",   "furent", "sept",  "huit", "vingt", "fort",
                                       "trop"};
  return s;
}

const std::set<std::string>& nasalLiaisonWords() {
  static const std::set<std::string> s{"en",  "on",  "un",  "bien", "son",     "mon",  "ton",
                                       "aucun", "rien", "bon", "certain", "plein", "lun"};
  return s;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool endsWithAny(std::string_view s, std::initializer_list<std::string_view> suffixes) {
  for (std::string_view suffix : suffixes) {
    if (endsWith(s, suffix)) return true;
  }
  return false;
}

// "[ôû][^aeiouyéèêàâîôû]*e?s?$" over the word's scalars.
bool hasFinalLongCircumflex(std::u32string_view word) {
  constexpr std::u32string_view excluded = U"aeiouyéèêàâîôû";
  auto clean = [&](std::u32string_view rest) {
    for (char32_t c : rest) {
      if (in(excluded, c)) return false;
    }
    return true;
  };
  for (std::size_t p = 0; p < word.size(); ++p) {
    if (word[p] != U'ô' && word[p] != U'û') continue;
    std::u32string_view rest = word.substr(p + 1);
    if (clean(rest)) return true;
    if (rest.ends_with(U"e") && clean(rest.substr(0, rest.size() - 1))) return true;
    if (rest.ends_with(U"es") && clean(rest.substr(0, rest.size() - 2))) return true;
  }
  return false;
}

}  // namespace

std::string stripStress(std::string_view phonemes) {
  std::u32string s = unicode::scalars(phonemes);
  std::erase_if(s, isStressMark);
  return unicode::utf8(s);
}

int lastVowelIndex(std::u32string_view scalars) {
  int last = -1;
  for (int i = static_cast<int>(scalars.size()) - 1; i >= 0; --i) {
    if (isVowel(scalars[static_cast<std::size_t>(i)])) {
      last = i;
      break;
    }
  }
  if (last < 0 || scalars[static_cast<std::size_t>(last)] != U'ə') return last;
  for (int i = last - 1; i >= 0; --i) {
    if (isVowel(scalars[static_cast<std::size_t>(i)])) return i;
  }
  return last;
}

std::string addStress(std::string_view phonemes, Stress stress) {
  if (stress == Stress::unstressed) return std::string(phonemes);
  std::u32string s = unicode::scalars(phonemes);
  const int index = lastVowelIndex(s);
  if (index < 0) return std::string(phonemes);
  s.insert(s.begin() + index, stress == Stress::primary ? kPrimary : kSecondary);
  return unicode::utf8(s);
}

bool startsWithVowel(std::string_view phonemes) {
  for (char32_t c : unicode::scalars(phonemes)) {
    if (isStressMark(c)) continue;
    return isVowel(c) || c == U'j' || c == U'w';
  }
  return false;
}

std::string applyLiaison(std::string_view word, std::string_view phonemes) {
  std::string w(word);
  std::erase(w, '\'');
  const std::u32string p = unicode::scalars(phonemes);
  char32_t f = 0;
  for (auto it = p.rbegin(); it != p.rend(); ++it) {
    if (!isStressMark(*it)) {
      f = *it;
      break;
    }
  }
  const std::vector<std::string> chars = unicode::characters(w);
  if (chars.empty() || f == 0) return std::string(phonemes);
  const std::string& c = chars.back();
  const std::string out(phonemes);

  if (c == "s" || c == "x" || c == "z") {
    if (f == U's' || f == U'z') {
      if (w == "six" || w == "dix") return unicode::droppingLastCharacter(out) + "z";
      if (endsWith(w, "es")) return out + "z";
      return out;
    }
    if (sLiaisonWords().count(w) || !endsWithAny(w, {"is", "us", "és"})) return out + "z";
    return out;
  }
  if (c == "n") {
    return nasalLiaisonWords().count(w) && f == kNasal ? out + "n" : out;
  }
  if (c == "t" || c == "d") {
    if (endsWith(w, "ent") && isConsonant(f)) return out + "t";
    if (f == U't' || f == U'd') return out;
    if (tLiaisonWords().count(w) || endsWithAny(w, {"ait", "aient", "eut", "ont"})) return out + "t";
    return out;
  }
  if (c == "f") {
    return w == "neuf" && f == U'f' ? unicode::droppingLastCharacter(out) + "v" : out;
  }
  if (c == "p") {
    return (w == "trop" || w == "beaucoup") && f != U'p' ? out + "p" : out;
  }
  return out;
}

std::string mapToEspeak(std::string_view phonemes, std::string_view word) {
  std::u32string s = unicode::scalars(phonemes);
  const std::u32string w = unicode::scalars(word);
  const std::vector<std::string> wordChars = unicode::characters(word);

  // 1. Alphabet.
  for (char32_t& c : s) {
    if (c == U'g') c = kG;
    if (c == U'ɥ') c = U'y';
  }
  std::erase_if(s, [](char32_t c) { return c == U'\u02BC' || c == U'\u203F'; });

  // 2. A written "b" before t/s/c is voiced: absent, obtenir.
  bool writtenB = false;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i] == U'b' && (w[i + 1] == U't' || w[i + 1] == U's' || w[i + 1] == U'c')) writtenB = true;
  }
  if (writtenB) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i] == U'p' && (s[i + 1] == U't' || s[i + 1] == U's' || s[i + 1] == U'k')) {
        s[i] = U'b';
        break;
      }
    }
  }

  // 3. Schwa after a first consonant: petit.
  auto oneOf = [](const std::string& ch, std::string_view letters) {
    return ch.size() == 1 && letters.find(ch[0]) != std::string_view::npos;
  };
  if (s.size() >= 2 && wordChars.size() >= 3 && wordChars[1] == "e" && !oneOf(wordChars[0], "aeiouy") &&
      !oneOf(wordChars[2], "aeiouysxz") && (wordChars.size() == 3 || wordChars[2] != wordChars[3]) &&
      isConsonant(s[0]) && isConsonant(s[1]) && !in(kOnsetSeconds, s[1])) {
    s.insert(s.begin() + 1, U'ə');
  }

  // 4. "e" before a written double consonant is open: belle.
  for (std::size_t i = 0; i + 2 < w.size();) {
    const char32_t a = w[i + 1];
    if (w[i] == U'e' && a == w[i + 2] && std::u32string_view(U"lstnmr").find(a) != std::u32string_view::npos) {
      const char32_t m = a == U'r' ? U'ʁ' : a;
      const std::u32string from{U'e', m};
      if (const std::size_t pos = s.find(from); pos != std::u32string::npos) s[pos] = U'ɛ';
      i += 3;
    } else {
      ++i;
    }
  }

  // 5-6. Vowel quality.
  const int v = lastVowelIndex(s);
  bool doubledAfterO = false;
  for (std::size_t i = 0; i + 2 < w.size(); ++i) {
    if (w[i] == U'o' && w[i + 1] == w[i + 2] && std::u32string_view(U"mnpltrfc").find(w[i + 1]) != std::u32string_view::npos)
      doubledAfterO = true;
  }
  const bool wordHasOe = w.find(U'œ') != std::u32string::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool hasNext = i + 1 < s.size();
    const char32_t next = hasNext ? s[i + 1] : 0;
    const bool beforeStress = static_cast<int>(i) < v;
    if (s[i] == U'œ' && hasNext && next != kNasal) {
      if (beforeStress || ((next == U'v' || next == U'p' || next == U't' || next == U'b') && !wordHasOe)) s[i] = U'ø';
    } else if (s[i] == U'ɔ' && next != kNasal && beforeStress && !doubledAfterO) {
      const bool closed = i + 2 < s.size() && isConsonant(s[i + 1]) && isConsonant(s[i + 2]) &&
                          !in(kOnsetSeconds, s[i + 2]);
      if (!closed) s[i] = U'o';
    }
  }

  // 7. Schwa deletion between single consonants: samədi.
  for (std::size_t i = 0; i + 4 < s.size(); ++i) {
    if (isVowel(s[i]) && isConsonant(s[i + 1]) && s[i + 2] == U'ə' && isConsonant(s[i + 3]) && isVowel(s[i + 4])) {
      s.erase(s.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
  }

  // 8. "ɲ(?!$)" -> "nj", then "(?<=[aeɛ])ɲ$" -> "nj".
  {
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == U'ɲ' && i + 1 < s.size()) {
        out += U"nj";
      } else {
        out += s[i];
      }
    }
    if (out.size() >= 2 && out.back() == U'ɲ' && in(U"aeɛ", out[out.size() - 2])) {
      out.pop_back();
      out += U"nj";
    }
    s = std::move(out);
  }

  // 9. "(?<=[bdfɡkpstv][lʁ])ij(?=[aeiouyøœɛɔɑə])" -> "i".
  {
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == U'i' && i >= 2 && i + 2 < s.size() && s[i + 1] == U'j' && in(U"bdfɡkpstv", s[i - 2]) &&
          in(U"lʁ", s[i - 1]) && in(U"aeiouyøœɛɔɑə", s[i + 2])) {
        out += U'i';
        ++i;
      } else {
        out += s[i];
      }
    }
    s = std::move(out);
  }

  // 10. Long o/u written with a circumflex: côte.
  if (hasFinalLongCircumflex(w)) {
    const int index = lastVowelIndex(s);
    if (index >= 0 && (s[static_cast<std::size_t>(index)] == U'o' || s[static_cast<std::size_t>(index)] == U'y')) {
      s.insert(s.begin() + index + 1, U'\u02D0');
    }
  }
  return unicode::utf8(s);
}

WordPhonemes wordPhonemes(const std::string& word, Stress stress, const Lookup& lookup) {
  const std::optional<Pronunciation> pron = lookup(word);
  if (!pron) {
    if (word.find_first_of("-'") == std::string::npos) return {};
    std::string joined;
    std::size_t start = 0;
    while (start <= word.size()) {
      const std::size_t end = std::min(word.find_first_of("-'", start), word.size());
      if (end > start) joined += wordPhonemes(word.substr(start, end - start), Stress::unstressed, lookup).phonemes;
      start = end + 1;
    }
    return {addStress(joined, stress), false};
  }
  if (pron->kind == Pronunciation::Kind::raw) {
    const bool hAspire = pron->text.starts_with("\u02BC");
    return {addStress(mapToEspeak(pron->text, word), stress), hAspire};
  }
  if (stress == Stress::primary && pron->text.find("\u02C8") != std::string::npos) return {pron->text, pron->hAspire};
  return {addStress(stripStress(pron->text), stress), pron->hAspire};
}

}  // namespace sonveil::FrenchPhonology
