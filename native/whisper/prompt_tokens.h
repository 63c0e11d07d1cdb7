#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// The library's prompt tokenization, in time linear in the text. The library splits a prompt
// into words with a backtracking regular expression (the stack grows with a word's length: a
// few ten thousand letters in a row overflow it) and matches each word greedily by trying every
// substring, and of all those tokens keeps only the last few. This gives the same tokens as the
// library, without either cost, so long prompts can be handed over as tokens.
class PromptTokenizer {
 public:
  // `vocabulary[id]` is the text of token `id`; of several tokens with one text the library
  // matches the last, and empty ones never.
  explicit PromptTokenizer(const std::vector<std::string>& vocabulary);

  // The last `count` tokens of the library's tokenization of `text` (all when there are fewer).
  std::vector<int> lastTokens(std::string_view text, std::size_t count) const;

  // The tokens of one word: the longest token that starts each piece, bytes no token starts
  // with skipped.
  std::vector<int> wordTokens(std::string_view word) const;

  // Where the word of the library's split that starts at `start` ends. Its pattern
  // (contractions, letters, digits, other characters, each after an optional space, then runs
  // of white space) read in the C locale: letters and digits are ASCII, every byte from 0x80
  // counts as "other".
  static std::size_t wordEnd(std::string_view text, std::size_t start);

 private:
  struct Entry {
    std::string text;
    int id;
  };
  std::vector<Entry> sorted_;  // by text, one entry per text
};

}  // namespace pelk
