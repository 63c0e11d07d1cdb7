#include "sonveil/tts/kokoro/mandarin/mandarin_lexicon_matcher.h"

#include <algorithm>
#include <numeric>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

std::uint64_t lexiconEdgeKey(std::int32_t node, std::uint32_t symbol) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node)) << 32) | symbol;
}

}  // namespace

MandarinLexiconMatcher::MandarinLexiconMatcher(const MandarinCustomLexicon& lexicon) : nodes_(1) {
  // The trie of the reversed words: reading the text backwards, a node is a run of characters
  // that some word ends with.
  std::vector<std::int32_t> parent{-1};
  std::vector<std::uint32_t> symbolInto{0};
  for (const auto& [word, tokens] : lexicon.entries()) {
    const std::vector<std::string> chars = unicode::characters(word);
    std::string whole;
    for (const std::string& c : chars) whole += c;
    if (chars.empty() || whole != word) continue;
    std::int32_t node = 0;
    for (auto c = chars.rbegin(); c != chars.rend(); ++c) {
      const std::uint32_t symbol =
          symbols_.try_emplace(*c, static_cast<std::uint32_t>(symbols_.size())).first->second;
      const auto [edge, added] = edges_.try_emplace(lexiconEdgeKey(node, symbol), static_cast<std::int32_t>(nodes_.size()));
      if (added) {
        nodes_.push_back({0, -1, nodes_[static_cast<std::size_t>(node)].depth + 1, false});
        parent.push_back(node);
        symbolInto.push_back(symbol);
      }
      node = edge->second;
    }
    nodes_[static_cast<std::size_t>(node)].endsWord = true;
  }

  // Fail links breadth first, so that the links of shallower nodes are there when needed.
  std::vector<std::int32_t> order(nodes_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return nodes_[static_cast<std::size_t>(a)].depth < nodes_[static_cast<std::size_t>(b)].depth;
  });
  for (const std::int32_t v : order) {
    if (v == 0) continue;
    Node& node = nodes_[static_cast<std::size_t>(v)];
    const std::int32_t p = parent[static_cast<std::size_t>(v)];
    const std::uint32_t symbol = symbolInto[static_cast<std::size_t>(v)];
    node.fail = 0;
    for (std::int32_t f = p == 0 ? -1 : nodes_[static_cast<std::size_t>(p)].fail; f >= 0;
         f = f == 0 ? -1 : nodes_[static_cast<std::size_t>(f)].fail) {
      if (const std::int32_t c = child(f, symbol); c >= 0) {
        node.fail = c;
        break;
      }
    }
    node.longest = node.endsWord ? v : nodes_[static_cast<std::size_t>(node.fail)].longest;
  }
}

std::int32_t MandarinLexiconMatcher::child(std::int32_t node, std::uint32_t symbol) const {
  const auto edge = edges_.find(lexiconEdgeKey(node, symbol));
  return edge == edges_.end() ? -1 : edge->second;
}

std::vector<std::size_t> MandarinLexiconMatcher::longestMatches(const std::vector<std::string>& chars) const {
  std::vector<std::size_t> longest(chars.size(), 0);
  if (nodes_.size() == 1) return longest;
  // After reading chars[i] the state is the longest run from chars[i] that some word ends with;
  // every word that starts at i is on its fail chain, the longest one noted in the node. Each
  // character deepens the state by at most one, so all fail steps together are linear in the text.
  std::int32_t state = 0;
  for (std::size_t i = chars.size(); i-- > 0;) {
    const auto symbol = symbols_.find(chars[i]);
    if (symbol == symbols_.end()) {
      state = 0;
      continue;
    }
    for (;;) {
      if (const std::int32_t next = child(state, symbol->second); next >= 0) {
        state = next;
        break;
      }
      if (state == 0) break;
      state = nodes_[static_cast<std::size_t>(state)].fail;
    }
    if (const std::int32_t word = nodes_[static_cast<std::size_t>(state)].longest; word >= 0) {
      longest[i] = nodes_[static_cast<std::size_t>(word)].depth;
    }
  }
  return longest;
}

}  // namespace sonveil
