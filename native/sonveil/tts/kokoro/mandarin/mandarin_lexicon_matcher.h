#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sonveil/tts/kokoro/mandarin/mandarin_custom_lexicon.h"

namespace sonveil {

// Finds, at every character of a text, the longest custom-lexicon word that starts there, in one
// pass over the text from its end (an Aho-Corasick automaton over the reversed words). The cost is
// linear in the text plus the characters of the words, whatever the length of the longest word;
// trying every length up to the longest word at every character made one long word slow down
// every text. Built once per lexicon; immutable, so copies of a front end may share it.
class MandarinLexiconMatcher {
 public:
  // Words are split into characters as unicode::characters splits them; a word that does not read
  // back whole that way (invalid UTF-8) can never match a text and is left out.
  explicit MandarinLexiconMatcher(const MandarinCustomLexicon& lexicon);

  // For each of `chars` (the characters of a text, as unicode::characters splits it), the number of
  // characters of the longest word that the text holds from there, 0 when none does.
  std::vector<std::size_t> longestMatches(const std::vector<std::string>& chars) const;

 private:
  struct Node {
    std::int32_t fail = 0;      // node of the longest proper suffix that is also in the trie
    std::int32_t longest = -1;  // the deepest node ending a word among this node and its fails
    std::uint32_t depth = 0;    // characters from the root
    bool endsWord = false;
  };

  std::int32_t child(std::int32_t node, std::uint32_t symbol) const;

  std::unordered_map<std::string, std::uint32_t> symbols_;  // a character to its number
  std::unordered_map<std::uint64_t, std::int32_t> edges_;   // (node, symbol) to the child node
  std::vector<Node> nodes_;                                 // the root first
};

}  // namespace sonveil
