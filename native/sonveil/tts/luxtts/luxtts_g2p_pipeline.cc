// The LuxTTS clause pipeline: tokens, clauses, compounds and phrases, homograph conditions and
// pauses, then each unit's variant chosen from its right-hand context.

#include <algorithm>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/luxtts/luxtts_english_normalizer.h"
#include "sonveil/tts/luxtts/luxtts_g2p.h"
#include "sonveil/tts/luxtts/luxtts_text.h"

namespace sonveil {
namespace {

using Item = LuxTtsG2p::Item;

constexpr std::string_view kDot = "d\u02C8\u0251\u02D0t";
constexpr std::string_view kExclamation = "\u02C8\u025Bkskl\u0259m\u02CCe\u026A\u0283\u0259n";

bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isNewline(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool startsWithLetter(std::string_view text) { return unicode::isLetter(unicode::firstScalar(text)); }

bool isWordLike(std::string_view text) {
  const char32_t c = unicode::firstScalar(text);
  return unicode::isLetter(c) || unicode::isDecimalNumeric(c);
}

struct Entry {
  std::optional<Item> item;
  std::optional<std::string> punct;
  int64_t start = 0;
  int64_t end = 0;
};

std::vector<Entry> tokenEntries(const std::vector<LuxTtsG2p::RawToken>& tokens) {
  std::vector<Entry> entries;
  std::size_t i = 0;
  while (i < tokens.size()) {
    const auto& t = tokens[i];
    const auto joinsNext = [&](std::size_t at) {
      return at + 2 < tokens.size() && tokens[at + 1].text == "-" && tokens[at + 1].start == tokens[at].end &&
             tokens[at + 2].start == tokens[at + 1].end && startsWithLetter(tokens[at + 2].text);
    };
    if (startsWithLetter(t.text) && joinsNext(i)) {
      std::vector<std::string> parts{t.text};
      std::size_t last = i;
      while (joinsNext(last)) {
        last += 2;
        parts.push_back(tokens[last].text);
      }
      entries.push_back({Item::hyph(std::move(parts)), std::nullopt, t.start, tokens[last].end});
      i = last + 1;
      continue;
    }
    if (isWordLike(t.text)) {
      entries.push_back({Item::word(t.text), std::nullopt, t.start, t.end});
    } else {
      entries.push_back({std::nullopt, t.text, t.start, t.end});
    }
    ++i;
  }
  return entries;
}

std::string lowerBase(std::string_view word, const std::unordered_map<std::string, std::string>& contractions) {
  std::string base = luxtts::straightApostrophes(unicode::lowercased(word));
  if (const auto c = contractions.find(base); c != contractions.end()) return c->second;
  if (luxtts::endsWith(base, "n't")) return base.substr(0, base.size() - 3);
  if (luxtts::endsWith(base, "'ll")) return "will";
  if (luxtts::endsWith(base, "'ve")) return "have";
  if (luxtts::endsWith(base, "'s")) return "is";
  return base;
}

}  // namespace

std::vector<LuxTtsG2p::RawToken> LuxTtsG2p::rawTokens(std::string_view text) {
  const std::u32string s = unicode::scalars(text);
  std::vector<RawToken> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = s[i];
    if (unicode::isWhiteSpace(c) || isNewline(c)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (isAsciiLetter(c)) {
      while (end < s.size() && (isAsciiLetter(s[end]) || s[end] == '\'')) ++end;
    } else if (unicode::isDecimalNumeric(c)) {
      while (end < s.size() && unicode::isDecimalNumeric(s[end])) ++end;
    }
    tokens.push_back({unicode::utf8(std::u32string_view(s).substr(i, end - i)), static_cast<int64_t>(i),
                      static_cast<int64_t>(end)});
    i = end;
  }
  return tokens;
}

std::string LuxTtsG2p::phonemize(std::string_view text) const {
  return phonemizeNormalized(LuxTtsEnglishNormalizer::normalize(text));
}

std::string LuxTtsG2p::phonemizeNormalized(std::string_view text) const {
  const std::vector<Entry> entries = tokenEntries(rawTokens(text));
  std::vector<std::string> output;
  std::vector<Item> items;
  std::vector<bool> breaks;
  bool pendingBreak = false;

  const auto flush = [&] {
    if (!items.empty()) {
      std::string clause;
      for (const auto& pron : phonemizeClause(items, true, breaks)) {
        if (pron.empty()) continue;
        if (!clause.empty()) clause += ' ';
        clause += pron;
      }
      if (!clause.empty()) output.push_back(std::move(clause));
    }
    items.clear();
    breaks.clear();
    pendingBreak = false;
  };

  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    if (e.item) {
      items.push_back(*e.item);
      breaks.push_back(pendingBreak);
      pendingBreak = false;
      continue;
    }
    std::string mark = *e.punct;
    if (mark == "\u2014" || mark == "\u2013") mark = ";";
    const bool glued = k > 0 && k + 1 < entries.size() && entries[k - 1].end == e.start &&
                       entries[k + 1].start == e.end;
    if (isClausePunct(mark) || mark == "\u2026") {
      if (glued && mark == ".") {
        items.push_back(Item::literal(std::string(kDot)));
        breaks.push_back(false);
      } else if (glued && mark == "!") {
        items.push_back(Item::literal(std::string(kExclamation)));
        breaks.push_back(false);
      } else if (glued && mark == ",") {
        // A comma with no space on either side ("yes,no") is dropped.
      } else if (glued && mark == "?") {
        flush();
      } else {
        flush();
        if (mark != "\u2026") output.push_back(mark == "," || mark == ";" || mark == ":" ? mark + " " : mark);
      }
    } else if ((mark == "\"" || mark == "'" || mark == "(" || mark == ")" || mark == "[" || mark == "]" ||
                mark == "\u00AB" || mark == "\u00BB") &&
               !items.empty()) {
      pendingBreak = true;
    }
  }
  flush();

  std::string joined;
  for (const auto& piece : output) joined += piece;
  for (std::size_t at; (at = joined.find("  ")) != std::string::npos;) joined.erase(at, 1);
  const std::size_t begin = joined.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const std::size_t end = joined.find_last_not_of(" \t");
  return joined.substr(begin, end - begin + 1);
}

std::vector<std::string> LuxTtsG2p::phonemizeClause(const std::vector<Item>& items, bool clauseInitial,
                                                    const std::vector<bool>& breakBefore) const {
  enum class Kind { phrase, word, hyph, literal };
  struct Unit {
    Kind kind;
    const PhraseEntry* phrase = nullptr;
    std::size_t start = 0;
    std::size_t length = 1;
  };
  const std::size_t count = items.size();
  const auto hasBreak = [&](std::size_t i) { return i < breakBefore.size() && breakBefore[i]; };

  // Pass 1: units, longest phrase first.
  std::vector<Unit> units;
  for (std::size_t i = 0; i < count;) {
    if (items[i].kind != Item::Kind::word) {
      units.push_back({items[i].kind == Item::Kind::hyph ? Kind::hyph : Kind::literal, nullptr, i, 1});
      ++i;
      continue;
    }
    const std::size_t n = std::min(count - i, static_cast<std::size_t>(std::max(maxPhraseLength, 1)));
    const PhraseEntry* found = nullptr;
    std::size_t length = 1;
    for (std::size_t L = n; L >= 2 && found == nullptr; --L) {
      bool usable = true;
      std::string key;
      for (std::size_t k = i; k < i + L && usable; ++k) {
        usable = items[k].kind == Item::Kind::word && (k == i || !hasBreak(k));
        if (!usable) break;
        if (k != i) key += ' ';
        key += unicode::lowercased(items[k].text);
      }
      if (!usable) continue;
      const auto it = phrases.find(key);
      if (it == phrases.end()) continue;
      const PhraseEntry& p = it->second;
      const bool endsClause = i + L == count;
      if (p.mid || p.midcap || p.vowel || p.rvar || (p.finalForm && endsClause) ||
          (i == 0 && clauseInitial && (p.start || p.startcap) && (endsClause || !p.atEndOnly))) {
        found = &p;
        length = L;
      }
    }
    units.push_back({found ? Kind::phrase : Kind::word, found, i, length});
    i += length;
  }

  // Pass 2: homograph conditions and pauses, forward.
  std::vector<std::optional<std::string>> conditions(units.size());
  std::vector<bool> pauseBefore(units.size(), false);
  int verb = 0, verbS = 0, noun = 0, past = 0;
  int words = 0;
  for (std::size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    if (hasBreak(unit.start)) words = 0;
    if (unit.kind == Kind::word) {
      const std::string lower = unicode::lowercased(items[unit.start].text);
      if (verb >= 1) {
        conditions[u] = "verb";
      } else if (verbS >= 1 && !lower.empty() && lower.back() == 's') {
        conditions[u] = "verb";
      } else if (past >= 1) {
        conditions[u] = "past";
      } else if (noun >= 1) {
        conditions[u] = "noun";
      }
      if (pauseWords.count(lower) != 0 && words >= 2 && unit.start + 1 != count) {
        pauseBefore[u] = true;
        words = 0;
      }
    }
    for (std::size_t k = unit.start; k < unit.start + unit.length; ++k) {
      if (items[k].kind == Item::Kind::word) {
        std::string base;
        if (items[k].text != "i") {
          base = lowerBase(items[k].text, contractionBase());
          if (pastf.count(base)) {
            noun = verb = 0;
            past = 3;
          } else if (verbf.count(base)) {
            noun = verbS = 0;
            verb = 2;
          } else if (verbsf.count(base)) {
            past = noun = verb = 0;
            verbS = 2;
          } else if (nounf.count(base)) {
            past = verbS = verb = 0;
            noun = 2;
          }
        } else {
          base = "i";
        }
        if (verbextend.count(base) == 0) {
          for (int* counter : {&verb, &verbS, &noun, &past}) {
            if (*counter > 0) --*counter;
          }
        }
      }
      if (!pauseBefore[u]) ++words;
    }
  }

  // Pass 3: pronunciations, backward, each unit seeing the one already chosen after it.
  std::vector<std::string> prons(units.size());
  WordContext next;
  for (std::size_t u = units.size(); u-- > 0;) {
    const Unit& unit = units[u];
    WordContext c;
    c.atEnd = unit.start + unit.length == count;
    c.atStart = clauseInitial && unit.start == 0;
    c.nextFirstPhone = next.nextFirstPhone;
    c.nextIsBreak = next.nextIsBreak;
    c.stressedAfter = next.stressedAfter;
    std::string pron;
    switch (unit.kind) {
      case Kind::phrase: {
        std::vector<std::string> tokens;
        for (std::size_t k = unit.start; k < unit.start + unit.length; ++k) tokens.push_back(items[k].text);
        pron = selectPhrase(*unit.phrase, tokens, c);
        break;
      }
      case Kind::hyph:
        pron = selectHyph(items[unit.start].parts, c);
        break;
      case Kind::literal:
        pron = items[unit.start].text;
        break;
      case Kind::word:
        c.flag = conditions[u];
        pron = selectWord(items[unit.start].text, c);
        break;
    }
    if (pron.find("\u02C8") != std::string::npos) next.stressedAfter = true;
    next.nextFirstPhone = firstPhone(pron);
    next.nextIsBreak = pauseBefore[u] || hasBreak(unit.start);
    prons[u] = std::move(pron);
  }
  return prons;
}

}  // namespace sonveil
