#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_lexicon_matcher.h"

namespace sonveil {
namespace {
namespace mandarin_lexicon_matcher_test {

using Token = MandarinCustomLexicon::Token;

// The plain rule: at each character, every length from the longest word's down to 1, the first
// joined run of characters that is a word wins.
std::vector<std::size_t> longestByEveryLength(const MandarinCustomLexicon& lexicon,
                                              const std::vector<std::string>& chars) {
  std::vector<std::size_t> out(chars.size(), 0);
  const auto window = static_cast<std::size_t>(lexicon.maxKeyCharCount());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    for (std::size_t len = std::min(chars.size() - i, window); len >= 1; --len) {
      std::string run;
      for (std::size_t k = i; k < i + len; ++k) run += chars[k];
      if (lexicon.entries().contains(run)) {
        out[i] = len;
        break;
      }
    }
  }
  return out;
}

MandarinCustomLexicon lexiconOf(const std::vector<std::string>& words) {
  MandarinCustomLexicon::Entries entries;
  for (const auto& word : words) entries.emplace(word, std::vector<Token>{Token::ofBopomofo("ㄅ1")});
  return MandarinCustomLexicon(std::move(entries));
}

TEST(MandarinLexiconMatcherTest, LongestWordAtEachCharacter) {
  const struct {
    std::vector<std::string> words;
    std::string text;
    std::vector<std::size_t> longest;
  } cases[] = {
      {{"中", "中国", "中国人", "国人民"}, "中国人民中", {3, 3, 0, 0, 1}},
      {{"中国人民"}, "中国人", {0, 0, 0}},           // the text ends inside the word
      {{"a\u0301中"}, "a\u0301中", {2, 0}},        // two characters, the first with a mark
      {{"a"}, "a\u0301", {0}},                      // part of a character is no match
      {{"", "\xFF\xFE"}, "\uFFFD\uFFFD", {0, 0}},     // neither the empty word nor invalid UTF-8
      {{"🇨🇳", "🇳"}, "🇨🇳🇨🇳", {1, 1}},           // flag pairs are characters
  };
  for (const auto& c : cases) {
    const MandarinLexiconMatcher matcher(lexiconOf(c.words));
    EXPECT_EQ(matcher.longestMatches(unicode::characters(c.text)), c.longest) << c.text;
  }
}

// Random words and texts over Han characters, Latin letters, combining marks, flag halves and
// emoji joiners: the same longest word at every character as the plain rule.
TEST(MandarinLexiconMatcherTest, AgreesWithTryingEveryLength) {
  const std::vector<std::string> pieces = {"中", "国", "人", "民", "中国", "a", "\u0301", "\U0001F1E8",
                                           "\U0001F1F3", "\U0001F44D", "\u200D", "，", " "};
  std::mt19937 random(113);
  auto pick = [&](std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random); };
  auto randomText = [&](std::size_t most) {
    std::string text;
    for (std::size_t k = pick(most + 1); k > 0; --k) text += pieces[pick(pieces.size())];
    return text;
  };
  for (int round = 0; round < 400; ++round) {
    const std::string text = randomText(40);
    const std::vector<std::string> chars = unicode::characters(text);
    std::vector<std::string> words;
    for (std::size_t k = pick(12); k > 0; --k) {
      if (!chars.empty() && pick(2) == 0) {  // a run of the text, so that words do match
        const std::size_t from = pick(chars.size());
        std::string run;
        for (std::size_t j = from; j < std::min(chars.size(), from + 1 + pick(8)); ++j) run += chars[j];
        words.push_back(run);
      } else {
        words.push_back(randomText(6));
      }
    }
    const MandarinCustomLexicon lexicon = lexiconOf(words);
    EXPECT_EQ(MandarinLexiconMatcher(lexicon).longestMatches(chars), longestByEveryLength(lexicon, chars))
        << "round " << round << ": " << text;
  }
}

}  // namespace mandarin_lexicon_matcher_test
}  // namespace
}  // namespace sonveil
