#include <algorithm>

#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"
#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil::JapaneseCutlet {
namespace {

struct Token {
  std::string surface;  // phonemes of one merged word
  bool space = false;   // a space follows it
};

bool oneOf(const std::string& s, std::initializer_list<std::string_view> options) {
  return std::find(options.begin(), options.end(), s) != options.end();
}

std::vector<Token> romajiTokens(const std::vector<Word>& words, const std::unordered_set<std::string>& dictionaryWords) {
  std::vector<Word> merged;
  for (std::size_t j = 0; j < words.size();) {
    std::size_t runEnd = j + 1;
    while (runEnd < words.size() && words[runEnd].charType == words[j].charType) ++runEnd;
    std::size_t groupEnd = j + 1;
    for (std::size_t e = runEnd; e > j; --e) {
      std::string joined;
      for (std::size_t k = j; k < e; ++k) joined += words[k].surface;
      if (dictionaryWords.count(joined)) {
        groupEnd = e;
        break;
      }
    }
    Word w{"", "", words[j].charType};
    for (std::size_t k = j; k < groupEnd; ++k) {
      w.surface += words[k].surface;
      w.hira += words[k].hira;
    }
    merged.push_back(std::move(w));
    j = groupEnd;
  }

  std::vector<Token> tokens;
  for (const Word& w : merged) {
    const std::string p = romajiWord(w);
    if (oneOf(w.surface, {"「", "『", "«"}) || p == "(" || p == "[") {
      if (!tokens.empty()) tokens.back().space = true;
      tokens.push_back({p, false});
    } else if (oneOf(w.surface, {"」", "』", "»"}) || oneOf(p, {"]", ")", ".", ",", "?", "!", ":"})) {
      if (!tokens.empty()) tokens.back().space = false;
      tokens.push_back({p, true});
    } else if (p == " ") {
      tokens.push_back({p, false});
    } else {
      tokens.push_back({p, true});
    }
  }
  // A small tsu the kana rules left unmapped never reaches the output.
  for (Token& t : tokens) t.surface = unicode::replacingAll(std::move(t.surface), "っ", "");
  return tokens;
}

std::string removingSpacesAroundGlottalStop(const std::string& text) {
  static const std::vector<std::string> stopsBefore{"!", "\"", ",", ".", ":", ";", "?", "»", "—", "…", "”"};
  const std::vector<std::string> chars = unicode::characters(text);
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != " ") {
      out += chars[i];
      continue;
    }
    const std::string* previous = i > 0 ? &chars[i - 1] : nullptr;
    const std::string* next = i + 1 < chars.size() ? &chars[i + 1] : nullptr;
    bool keep = true;
    if (next && *next == "ʔ") {
      keep = !previous || std::find(stopsBefore.begin(), stopsBefore.end(), *previous) != stopsBefore.end();
    } else if (previous && *previous == "ʔ") {
      keep = next && (*next == "\"" || *next == "«" || *next == "“");
    }
    if (keep) out += ' ';
  }
  return out;
}

}  // namespace

std::string phonemize(std::string_view text, const JapaneseTokenizer& tokenizer,
                      const std::unordered_set<std::string>& words) {
  if (text.empty()) return "";
  std::vector<Word> mapped;
  for (const JapaneseTokenizer::Word& t : tokenizer.tokenize(normalize(text))) {
    const std::string& reading = !t.pron.empty() ? t.pron : !t.kana.empty() ? t.kana : t.surface;
    std::int64_t charType = 6;
    if (t.isUnknown) charType = t.charType == 7 ? 6 : t.charType;
    mapped.push_back({t.surface, katakanaToHiragana(reading), charType});
  }

  std::string spaced;
  for (const Token& t : romajiTokens(mapped, words)) {
    spaced += t.surface;
    if (t.space) spaced += ' ';
  }
  // Runs of spaces collapse to one, none at either end.
  std::string joined;
  for (std::size_t start = 0; start < spaced.size();) {
    const std::size_t end = std::min(spaced.find(' ', start), spaced.size());
    if (end > start) {
      if (!joined.empty()) joined += ' ';
      joined.append(spaced, start, end - start);
    }
    start = end + 1;
  }
  joined = unicode::replacingAll(std::move(joined), "(", "«");
  joined = unicode::replacingAll(std::move(joined), ")", "»");
  return removingSpacesAroundGlottalStop(joined);
}

}  // namespace sonveil::JapaneseCutlet
