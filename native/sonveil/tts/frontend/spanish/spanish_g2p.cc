#include "sonveil/tts/frontend/spanish/spanish_g2p.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using Phones = std::u32string;

constexpr char32_t kPrimary = U'\u02C8';    // ˈ
constexpr char32_t kSecondary = U'\u02CC';  // ˌ

enum class Stress { primary, secondary, none };
enum class ItemKind { word, acronym, punctuation };
enum class SegmentKind { consonant, vowel, glide };

struct Token {
  std::string text;
  bool isWord;
};

struct Item {
  ItemKind kind;
  std::string text;
  Stress stress;
};

struct Segment {
  Phones phone;  // empty for a word-internal h
  SegmentKind kind;
  bool accented = false;
};

struct Syllable {
  std::vector<std::size_t> onset;
  std::vector<std::size_t> nucleus;
  std::vector<std::size_t> coda;
};

const std::unordered_map<char32_t, std::string>& letterNames() {
  static const std::unordered_map<char32_t, std::string> names = {
      {U'a', "a"},    {U'b', "be"},   {U'c', "ce"},       {U'd', "de"},    {U'e', "e"},     {U'f', "efe"},
      {U'g', "ge"},   {U'h', "ache"}, {U'i', "i"},        {U'j', "jota"},  {U'k', "ka"},    {U'l', "ele"},
      {U'm', "eme"},  {U'n', "ene"},  {U'ñ', "eñe"},      {U'o', "o"},     {U'p', "pe"},    {U'q', "cu"},
      {U'r', "ere"},  {U's', "ese"},  {U't', "te"},       {U'u', "u"},     {U'v', "uve"},   {U'w', "uvedoble"},
      {U'x', "equis"}, {U'y', "igriega"}, {U'z', "zeta"}};
  return names;
}

const std::unordered_set<std::string>& unstressedWords() {
  static const std::unordered_set<std::string> words = {
      "de", "la", "el", "en", "que", "y",  "los", "a",   "las",   "se", "del", "con", "su", "por", "o",  "al",  "sus",
      "si", "lo", "le", "sin", "tras", "e", "quien", "u", "nos", "mis", "me", "te", "mi", "tu", "tus", "les", "os"};
  return words;
}

const std::unordered_set<std::string>& secondaryWords() {
  static const std::unordered_set<std::string> words = {
      "para",  "como",   "entre",  "pero",    "cuando",  "sobre",    "desde",    "hacia",   "hasta",  "quienes", "bajo",
      "aunque", "donde", "mientras", "porque", "nuestros", "nuestra", "nuestro", "nuestras", "ante", "cuanto"};
  return words;
}

const std::unordered_map<Phones, Phones>& fallingDiphthongs() {
  static const std::unordered_map<Phones, Phones> table = {{U"ai", U"I"},  {U"au", U"W"},  {U"ei", U"A"}, {U"oi", U"oɪ"},
                                                           {U"eu", U"eʊ"}, {U"ui", U"uj"}, {U"ou", U"oʊ"}};
  return table;
}

const std::unordered_set<Phones>& onsetClusters() {
  static const std::unordered_set<Phones> clusters = {U"pɾ", U"bɾ", U"tɾ", U"dɾ", U"kɾ", U"ɡɾ", U"fɾ",
                                                      U"pl", U"bl", U"kl", U"ɡl", U"fl", U"tl"};
  return clusters;
}

const std::unordered_set<std::string>& pauseMarks() {
  static const std::unordered_set<std::string> marks = {",", ".", "!", "?", ";",  ":",      "—",     "…",
                                                        "(", ")", "«", "»", "\"", "\u201C", "\u201D"};
  return marks;
}

const std::unordered_set<std::string>& attachLeft() {
  static const std::unordered_set<std::string> marks = {",", ".", "!", "?", ";", ":", "…", ")", "»", "\u201D"};
  return marks;
}

const std::unordered_set<std::string>& attachRight() {
  static const std::unordered_set<std::string> marks = {"¿", "¡", "(", "«", "\u201C"};
  return marks;
}

bool isVowelLetter(char32_t c) { return std::u32string_view(U"aeiouáéíóúü").find(c) != std::u32string_view::npos; }

bool isSpanishLetter(char32_t c) {
  return std::u32string_view(U"abcdefghijklmnopqrstuvwxyzáéíóúüñ").find(c) != std::u32string_view::npos;
}

bool isFrontVowelLetter(std::optional<char32_t> c) {
  return c && std::u32string_view(U"eiéí").find(*c) != std::u32string_view::npos;
}

bool isNasal(char32_t c) { return c == U'm' || c == U'n' || c == U'ɲ' || c == U'ŋ'; }

bool isVocalic(char32_t c) { return std::u32string_view(U"aeiouɛIAWOɪʊ").find(c) != std::u32string_view::npos; }

bool isStressMark(char32_t c) { return c == kPrimary || c == kSecondary; }

Phones toPhones(std::string_view utf8) { return unicode::scalars(utf8); }
std::string toText(const Phones& phones) { return unicode::utf8(phones); }

Phones stripStress(const Phones& phones) {
  Phones out;
  for (char32_t c : phones) {
    if (!isStressMark(c)) out.push_back(c);
  }
  return out;
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::string word;
  for (const std::string& character : unicode::characters(text)) {
    const char32_t c = unicode::firstScalar(character);
    if (unicode::isLetter(c)) {
      word += character;
      continue;
    }
    if (!word.empty()) tokens.push_back({std::move(word), true});
    word.clear();
    if (unicode::isWhiteSpace(c) || unicode::isNumber(c) || character == "_") continue;
    tokens.push_back({character, false});
  }
  if (!word.empty()) tokens.push_back({std::move(word), true});
  return tokens;
}

bool isAcronym(std::string_view text) {
  if (unicode::uppercased(text) != text) return false;
  const std::string lower = unicode::lowercased(text);
  if (lower == text) return false;
  const Phones letters = toPhones(lower);
  for (char32_t c : letters) {
    if (!letterNames().contains(c)) return false;
  }
  if (letters.size() == 1) return std::u32string_view(U"aeiouy").find(letters[0]) == std::u32string_view::npos;
  if (letters.size() < 2 || letters.size() > 5) return false;
  return std::none_of(letters.begin(), letters.end(), [](char32_t c) { return isVowelLetter(c) || c == U'y'; });
}

// Each non-Spanish letter stripped of its diacritics, or dropped when that leaves no Spanish
// letters ("ç" "c", "à" "a"; "ø" and "ß" go).
Phones foldForeign(const Phones& letters) {
  Phones out;
  for (char32_t c : letters) {
    if (isSpanishLetter(c)) {
      out.push_back(c);
      continue;
    }
    Phones base;
    for (char32_t d : toPhones(unicode::nfd(unicode::utf8(Phones(1, c))))) {
      if (!u_hasBinaryProperty(static_cast<UChar32>(d), UCHAR_DIACRITIC)) base.push_back(d);
    }
    if (!base.empty() && std::all_of(base.begin(), base.end(), isSpanishLetter)) out += base;
  }
  return out;
}

std::vector<Segment> segment(const Phones& w) {
  std::vector<Segment> segments;
  const std::size_t n = w.size();
  const auto consonant = [&](Phones phone) { segments.push_back({std::move(phone), SegmentKind::consonant}); };
  const auto lastPhoneIs = [&](std::u32string_view phone) { return !segments.empty() && segments.back().phone == phone; };
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = w[i];
    const std::optional<char32_t> next = i + 1 < n ? std::optional<char32_t>(w[i + 1]) : std::nullopt;
    const bool last = i + 1 == n;
    switch (c) {
      case U'a': case U'á': segments.push_back({U"a", SegmentKind::vowel, c == U'á'}); break;
      case U'e': case U'é': segments.push_back({U"e", SegmentKind::vowel, c == U'é'}); break;
      case U'o': case U'ó': segments.push_back({U"o", SegmentKind::vowel, c == U'ó'}); break;
      case U'i': segments.push_back({U"i", SegmentKind::glide}); break;
      case U'u': case U'ü': segments.push_back({U"u", SegmentKind::glide}); break;
      case U'í': segments.push_back({U"i", SegmentKind::vowel, true}); break;
      case U'ú': segments.push_back({U"u", SegmentKind::vowel, true}); break;
      case U'y':
        if (next && isVowelLetter(*next)) {
          consonant(U"ʝ");
        } else if (next) {
          segments.push_back({U"i", SegmentKind::glide});
        } else if (lastPhoneIs(U"u")) {
          segments.back().kind = SegmentKind::vowel;  // muy
          consonant(U"j");
        } else {
          segments.push_back({U"i", SegmentKind::glide});
        }
        break;
      case U'c':
        if (next == U'h') {
          consonant(U"ʧ");
          ++i;
        } else {
          consonant(isFrontVowelLetter(next) ? U"θ" : U"k");
        }
        break;
      case U'q':
        consonant(U"k");
        if (next == U'u') ++i;
        break;
      case U'g':
        if (last && lastPhoneIs(U"n")) {
          segments.back().phone = U"ŋ";  // camping
        } else if (isFrontVowelLetter(next)) {
          consonant(U"x");
        } else if (next == U'u' && i + 2 < n && isFrontVowelLetter(w[i + 2])) {
          consonant(U"ɡ");
          ++i;
        } else {
          consonant(U"ɡ");
        }
        break;
      case U'j': consonant(U"x"); break;
      case U'h':
        // Silent, but inside a word it keeps the vowels around it apart (ahora).
        if (i != 0 && !last) consonant(U"");
        break;
      case U'l':
        if (next == U'l') {
          consonant(U"ʎ");
          ++i;
        } else {
          consonant(U"l");
        }
        break;
      case U'r':
        if (next == U'r') {
          consonant(U"r");
          ++i;
        } else if (i == 0 || lastPhoneIs(U"n") || lastPhoneIs(U"l") || lastPhoneIs(U"s")) {
          consonant(U"r");
        } else {
          consonant(U"ɾ");
        }
        break;
      case U'ñ': consonant(U"ɲ"); break;
      case U'v': consonant(U"b"); break;
      case U'z': consonant(U"θ"); break;
      case U'x':
        consonant(U"k");
        consonant(U"s");
        break;
      default: consonant(Phones(1, c)); break;  // b d f k m n p s t w
    }
  }
  return segments;
}

bool isConsonant(const Segment& s) { return s.kind == SegmentKind::consonant; }
bool isGlide(const Segment& s) { return s.kind == SegmentKind::glide; }

std::optional<std::vector<Syllable>> syllabify(std::vector<Segment>& s) {
  const std::size_t n = s.size();
  if (n == 0) return std::nullopt;
  // Glides that must be syllable nuclei.
  if (isGlide(s[0]) && (n == 1 || isConsonant(s[1]))) s[0].kind = SegmentKind::vowel;  // un, ir
  for (std::size_t i = 1; i < n; ++i) {
    if (isGlide(s[i]) && isConsonant(s[i - 1]) && (i + 1 == n || isConsonant(s[i + 1]))) {
      s[i].kind = SegmentKind::vowel;  // sin, mi
    }
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Phones& liquid = s[i - 1].phone;
    if (isGlide(s[i]) && s[i + 1].kind == SegmentKind::vowel && (liquid == U"l" || liquid == U"r" || liquid == U"ɾ") &&
        (i - 1 == 0 || isConsonant(s[i - 2]) || liquid == U"r")) {
      s[i].kind = SegmentKind::vowel;  // cliente, riego
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (isGlide(s[i]) && isGlide(s[i - 1])) s[i].kind = SegmentKind::vowel;  // cuidado
  }

  // Nuclei: runs of vowels and glides, cut before a second vowel.
  std::vector<std::vector<std::size_t>> nuclei;
  bool inRun = false;
  bool hasVowel = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (isConsonant(s[i])) {
      inRun = false;
      continue;
    }
    const bool vowel = s[i].kind == SegmentKind::vowel;
    if (!inRun || (vowel && hasVowel)) {
      nuclei.emplace_back();
      hasVowel = false;
    }
    nuclei.back().push_back(i);
    hasVowel = hasVowel || vowel;
    inRun = true;
  }
  if (nuclei.empty()) return std::nullopt;

  std::vector<Syllable> syllables(nuclei.size());
  for (std::size_t k = 0; k < nuclei.size(); ++k) syllables[k].nucleus = nuclei[k];
  for (std::size_t i = 0; i < nuclei.front().front(); ++i) syllables.front().onset.push_back(i);
  for (std::size_t i = nuclei.back().back() + 1; i < n; ++i) syllables.back().coda.push_back(i);
  for (std::size_t k = 0; k + 1 < nuclei.size(); ++k) {
    std::vector<std::size_t> between;
    for (std::size_t i = nuclei[k].back() + 1; i < nuclei[k + 1].front(); ++i) between.push_back(i);
    std::size_t opening = between.empty() ? 0 : 1;  // consonants that start the next syllable
    if (between.size() >= 2 &&
        onsetClusters().contains(s[between[between.size() - 2]].phone + s[between.back()].phone)) {
      opening = 2;
    }
    const std::size_t closing = between.size() - opening;
    syllables[k].coda.assign(between.begin(), between.begin() + static_cast<std::ptrdiff_t>(closing));
    syllables[k + 1].onset.assign(between.begin() + static_cast<std::ptrdiff_t>(closing), between.end());
  }
  return syllables;
}

std::size_t stressedSyllable(const Phones& word, const std::vector<Segment>& segments,
                             const std::vector<Syllable>& syllables) {
  for (std::size_t k = 0; k < syllables.size(); ++k) {
    for (std::size_t i : syllables[k].nucleus) {
      if (segments[i].accented) return k;
    }
  }
  if (syllables.size() == 1) return 0;
  const bool penultimate = !word.empty() && std::u32string_view(U"aeiouns").find(word.back()) != std::u32string_view::npos;
  return penultimate ? syllables.size() - 2 : syllables.size() - 1;
}

// The nucleus as written, split where the stress mark goes.
std::pair<Phones, Phones> nucleus(const Syllable& syllable, const std::vector<Segment>& segments) {
  const std::vector<std::size_t>& nuc = syllable.nucleus;
  const auto written = [&](std::size_t i) -> Phones {
    const Segment& seg = segments[i];
    if (isGlide(seg)) return seg.phone == U"i" ? U"j" : U"w";
    return seg.phone;
  };
  const auto joinRange = [&](std::size_t from, std::size_t to) {
    Phones out;
    for (std::size_t k = from; k < to; ++k) out += written(nuc[k]);
    return out;
  };
  const std::size_t m = nuc.size();
  if (m >= 2 && isGlide(segments[nuc[m - 1]]) && segments[nuc[m - 2]].kind == SegmentKind::vowel) {
    const auto falling = fallingDiphthongs().find(segments[nuc[m - 2]].phone + segments[nuc[m - 1]].phone);
    if (falling != fallingDiphthongs().end()) return {joinRange(0, m - 2), falling->second};
  }
  std::size_t split = m - 1;
  for (std::size_t k = 0; k < m; ++k) {
    if (segments[nuc[k]].kind == SegmentKind::vowel) {
      split = k;
      break;
    }
  }
  return {joinRange(0, split), joinRange(split, m)};
}

// A lower-cased, composed word without adverb suffixes to phones with stress marks.
Phones phonemizeStem(const std::string& lowered, Stress stress) {
  const Phones word = toPhones(lowered);
  std::vector<Segment> segments = segment(foldForeign(word));
  const auto syllables = syllabify(segments);
  if (!syllables) {
    Phones out;
    for (const Segment& s : segments) out += s.phone;
    return out;
  }
  const std::size_t stressed = stressedSyllable(word, segments, *syllables);
  Phones out;
  for (std::size_t k = 0; k < syllables->size(); ++k) {
    const Syllable& syllable = (*syllables)[k];
    auto [first, second] = nucleus(syllable, segments);
    Phones mark;
    if (stress == Stress::primary) {
      if (k == stressed) {
        mark = Phones(1, kPrimary);
      } else if (k % 2 == 0 && k + 1 < stressed) {
        mark = Phones(1, kSecondary);
      }
      // siento: an e before a closing n of a closed syllable opens.
      const bool nextHasOnset = k + 1 < syllables->size() && !(*syllables)[k + 1].onset.empty();
      if (k == stressed && second == U"e" && !syllable.coda.empty() && segments[syllable.coda[0]].phone == U"n" &&
          (syllable.coda.size() > 1 || nextHasOnset)) {
        second = U"ɛ";
      }
    } else if (stress == Stress::secondary && k == stressed) {
      mark = Phones(1, kSecondary);
    }
    for (std::size_t i : syllable.onset) out += segments[i].phone;
    out += first + mark + second;
    for (std::size_t i : syllable.coda) out += segments[i].phone;
  }
  return out;
}

std::string loweredComposed(std::string_view text) { return unicode::lowercased(unicode::nfc(text)); }

Phones phonemizeWord(std::string_view input, Stress stress) {
  // Adverbs (rápidamente): the stem by rule, then "mˈente" per suffix. The suffixes are cut in a
  // loop, not a call each, so that a word of thousands of them neither grows the stack nor reads
  // the rest of the word again per suffix: linear in the word. A cut stem is composed and
  // lower-cased again, as it always was (lower-casing can leave marks that compose only then,
  // changing the 7-character test); once a stem comes out unchanged so does every shorter one,
  // and one more reading has settled every case tried (all code points, random mark sequences).
  std::string lowered = loweredComposed(input);
  std::size_t characters = toPhones(lowered).size();
  std::size_t suffixes = 0;
  bool stable = false;
  while (stress == Stress::primary && characters >= 7 && lowered.ends_with("mente")) {
    lowered.resize(lowered.size() - 5);
    characters -= 5;
    ++suffixes;
    if (stable) continue;
    std::string again = loweredComposed(lowered);
    stable = again == lowered && unicode::nfc(lowered) == lowered;
    if (!stable) {
      lowered = std::move(again);
      characters = toPhones(lowered).size();
    }
  }
  Phones out = phonemizeStem(lowered, stress);
  out.reserve(out.size() + suffixes * 6);
  for (std::size_t k = 0; k < suffixes; ++k) out += U"mˈente";
  return out;
}

std::string spell(std::string_view text) {
  std::vector<Phones> names;
  for (char32_t c : toPhones(unicode::lowercased(text))) {
    const auto name = letterNames().find(c);
    if (name != letterNames().end()) names.push_back(phonemizeWord(name->second, Stress::primary));
  }
  Phones out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k + 1 < names.size()) std::replace(names[k].begin(), names[k].end(), kPrimary, kSecondary);
    out += names[k];
  }
  return toText(out);
}

Phones applyAllophones(const Phones& phones, std::optional<char32_t> previous, bool firstPhoneOnly) {
  Phones out;
  bool ruled = false;
  for (std::size_t i = 0; i < phones.size(); ++i) {
    const char32_t c = phones[i];
    if (isStressMark(c) || (firstPhoneOnly && ruled)) {
      out.push_back(c);
      continue;
    }
    std::optional<char32_t> next;
    for (std::size_t j = i + 1; j < phones.size(); ++j) {
      if (!isStressMark(phones[j])) {
        next = phones[j];
        break;
      }
    }
    // The start of a phrase counts like a nasal.
    const bool afterNasal = !previous || isNasal(*previous);
    const bool beforeVoiced =
        next && (isVocalic(*next) || std::u32string_view(U"ɾlwjr").find(*next) != std::u32string_view::npos);
    Phones emitted(1, c);
    switch (c) {
      case U'b':
        if (!(next == U't' || afterNasal)) emitted = U"β";
        break;
      case U'd':
        if (next && beforeVoiced && !afterNasal) emitted = U"ð";
        break;
      case U'ɡ':
        if (next && beforeVoiced && !afterNasal) emitted = U"ɣ";
        break;
      case U'n':
        if (next == U'b' || next == U'p' || next == U'f') {
          emitted = U"m";
        } else if (next == U'ɡ' || next == U'x') {
          emitted = U"ŋ";
        }
        break;
      case U'p':
        if (next == U't') emitted = U"pː";
        break;
      default: break;
    }
    out += emitted;
    previous = emitted.back();
    ruled = true;
  }
  return out;
}

struct Entry {
  bool isWord;
  std::string text;
};

std::string join(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    if (!e.isWord && attachLeft().contains(e.text)) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += e.text + " ";
    } else if (!e.isWord && attachRight().contains(e.text)) {
      out += e.text;
    } else {
      out += e.text + " ";
    }
  }
  return unicode::trimmingWhiteSpace(out);
}

std::vector<Item> items(const std::vector<Token>& tokens) {
  std::vector<Item> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (!token.isWord) {
      out.push_back({ItemKind::punctuation, token.text, Stress::primary});
      continue;
    }
    const std::string lower = unicode::lowercased(token.text);
    Stress stress = unstressedWords().contains(lower)  ? Stress::none
                    : secondaryWords().contains(lower) ? Stress::secondary
                                                       : Stress::primary;
    // Before a pause or at the end a function word carries full stress.
    if (i + 1 == tokens.size() || pauseMarks().contains(tokens[i + 1].text)) stress = Stress::primary;
    out.push_back({isAcronym(token.text) ? ItemKind::acronym : ItemKind::word, lower, stress});
  }
  return out;
}

std::optional<std::string> lexiconEntry(const DeveziRirLexicon& lexicon, const std::string& word) {
  if (const auto it = lexicon.caseSensitive().find(word); it != lexicon.caseSensitive().end()) return it->second;
  if (const auto it = lexicon.lower().find(unicode::lowercased(word)); it != lexicon.lower().end()) return it->second;
  return std::nullopt;
}

}  // namespace

std::string SpanishG2P::phonemize(std::string_view input, const DeveziRirLexicon& lexicon) {
  std::string text = unicode::nfc(input);
  text = unicode::replacingAll(std::move(text), "«", "\u201C");
  text = unicode::replacingAll(std::move(text), "»", "\u201D");
  text = unicode::replacingAll(std::move(text), "'", " ");

  std::vector<Entry> output;
  bool atPause = true;
  std::optional<char32_t> previous;
  for (const Item& item : items(tokenize(text))) {
    if (item.kind == ItemKind::punctuation) {
      output.push_back({false, item.text});
      if (pauseMarks().contains(item.text)) {
        atPause = true;
        previous.reset();
      }
      continue;
    }
    Phones phones;
    bool fromLexicon = false;
    if (item.kind == ItemKind::acronym) {
      phones = toPhones(spell(item.text));
    } else if (item.stress == Stress::primary && lexiconEntry(lexicon, item.text)) {
      phones = toPhones(*lexiconEntry(lexicon, item.text));
      fromLexicon = true;
    } else if (item.text == "y") {
      phones = U"i";
    } else {
      phones = phonemizeWord(item.text, item.stress);
    }
    // A stored entry keeps its own phones; only its first one may still change.
    phones = applyAllophones(phones, atPause ? std::nullopt : previous, fromLexicon);
    const Phones bare = stripStress(phones);

    if (!atPause && !output.empty() && output.back().isWord && !bare.empty()) {
      Phones last = toPhones(output.back().text);
      const char32_t first = bare.front();
      if (!last.empty() && last.back() == U'n' && (first == U'p' || first == U'b')) {
        last.back() = U'm';
      } else if (!last.empty() && last.back() == U'n' && (first == U'ɡ' || first == U'x')) {
        last.back() = U'ŋ';
      } else if (!last.empty() && last.back() == U'd' && std::u32string_view(U"aeiou").find(first) != std::u32string_view::npos) {
        last.back() = U'ð';
      }
      output.back().text = toText(last);
    }
    output.push_back({true, toText(phones)});
    if (!bare.empty()) {
      previous = bare.back();
      atPause = false;
    }
  }
  return join(output);
}

}  // namespace sonveil
