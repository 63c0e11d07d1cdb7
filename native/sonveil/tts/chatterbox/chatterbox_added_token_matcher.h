#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_text.h"

namespace sonveil::chatterbox_text {

// Cuts added tokens out of a text. At each character the first token in list order whose
// characters follow there matches; the text then goes on after it. One automaton over all
// tokens finds those matches for every position in one pass, so the time does not grow with
// the number of tokens. Immutable once built; split may run on several threads at once.
class AddedTokenMatcher {
 public:
  AddedTokenMatcher() = default;
  explicit AddedTokenMatcher(const std::vector<AddedToken>& tokens);

  // With `onlyAtBracket` a token is tried only where the character is "[".
  std::vector<Segment> split(std::string_view text, bool onlyAtBracket) const;

 private:
  static constexpr int32_t noToken = -1;

  struct Node {
    int32_t fallback = 0;  // the node of the longest proper suffix that is also in the trie
    int32_t own = noToken;   // the first listed token whose reversed characters end here
    int32_t first = noToken; // the first listed token among this node and its fallbacks
  };

  int32_t child(int32_t node, int32_t character) const;
  int32_t step(int32_t node, int32_t character) const;

  // The trie holds each token's characters reversed: scanning the text backwards, the tokens
  // that end at a node are those that start at the current character.
  std::unordered_map<std::string, int32_t> characterIds_;
  std::unordered_map<uint64_t, int32_t> edges_;  // (node, character) -> node
  std::vector<Node> nodes_{Node{}};
  std::vector<int64_t> tokenIds_;
  std::vector<std::size_t> tokenLengths_;  // in characters
};

}  // namespace sonveil::chatterbox_text
